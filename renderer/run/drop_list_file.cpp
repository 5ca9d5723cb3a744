#include "renderer/run/drop_list_file.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "renderer/image_io/whole_file_write.h"

namespace plinket {

namespace {

// The frame on the renderer's clock at host time; a drop falls on a frame's own time.
std::int64_t FrameAt(A_long time, const FrameRate& rate) {
  const std::int64_t step = rate.time_step;
  const std::int64_t t = time;
  return t >= 0 ? t / step : -((-t + step - 1) / step);
}

}  // namespace

void DropListFile::Add(std::int64_t frame, std::vector<PlinketRainDrop> drops) {
  std::lock_guard lock(mutex_);
  frames_[frame] = std::move(drops);
}

std::string DropListFile::Text() const {
  using Json = nlohmann::ordered_json;
  // One frame a line: a long shot stays readable, and can be compared frame by frame.
  std::string text = "{\"fps\": " + Json(rate_.Describe()).dump() +
                     ", \"time_scale\": " + std::to_string(rate_.time_scale) +
                     ", \"time_step\": " + std::to_string(rate_.time_step) + ", \"frames\": [";
  std::lock_guard lock(mutex_);
  const char* separator = "\n  ";
  for (const auto& [frame, drops] : frames_) {
    Json list = Json::array();
    for (const PlinketRainDrop& drop : drops) {
      list.push_back(Json{{"born", FrameAt(drop.birth_time, rate_)},
                          {"candidate", drop.candidate},
                          {"x", drop.x},
                          {"y", drop.y},
                          {"amplitude", drop.amplitude},
                          {"radius", drop.radius},
                          {"wave_factor", drop.wave_factor}});
    }
    text += separator + Json{{"frame", frame}, {"drops", std::move(list)}}.dump();
    separator = ",\n  ";
  }
  return text + (frames_.empty() ? "]}\n" : "\n]}\n");
}

void DropListFile::Write() const {
  const std::string text = Text();
  WholeFileWriter file(path_);
  file.write(text.data(), text.size());
  file.Finish();
}

}  // namespace plinket
