#include "renderer/image_io/preview_maker.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "renderer/base/child_process.h"
#include "renderer/base/run_failure.h"
#include "renderer/image_io/image_files.h"

namespace plinket {

namespace {

namespace fs = std::filesystem;

std::string LowercaseExtension(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return extension;
}

std::string RateText(const FrameRate& rate) {
  return std::to_string(rate.time_scale) + "/" + std::to_string(rate.time_step);
}

}  // namespace

PreviewKind PreviewKindFor(const std::string& path) {
  const std::string extension = LowercaseExtension(path);
  if (extension == ".gif") {
    return PreviewKind::kGif;
  }
  if (extension == ".mp4") {
    return PreviewKind::kMp4;
  }
  throw UsageError("--preview \"" + path + "\": the preview is a .gif or an .mp4 file");
}

std::vector<std::string> FfmpegArguments(const PreviewRequest& request,
                                         const std::string& temporary_path) {
  // "-f image2" picks the image-sequence reader also for one unnumbered frame, which ffmpeg
  // would otherwise open with a reader that takes no start number; "file:" keeps a colon in a
  // folder's name from being read as a protocol.
  std::vector<std::string> arguments = {
      "ffmpeg", "-nostdin", "-hide_banner",  "-loglevel",
      "error",  "-y",       "-framerate",    RateText(request.rate),
      "-f",     "image2",   "-start_number", std::to_string(request.first_frame)};
  if (request.linear_frames) {
    // ffmpeg's EXR reader hands linear values on as they are, which look far too dark.
    arguments.insert(arguments.end(), {"-apply_trc", "iec61966_2_1"});
  }
  arguments.insert(arguments.end(), {"-i", "file:" + request.frames.FfmpegPattern(), "-frames:v",
                                     std::to_string(request.frame_count)});
  if (PreviewKindFor(request.path) == PreviewKind::kGif) {
    // One palette made from all frames keeps the colours steady from frame to frame; ordered
    // dithering maps them several times faster than error diffusion.
    arguments.insert(arguments.end(),
                     {"-vf",
                      "scale='min(640,iw)':-1:flags=lanczos,split[a][b];[a]palettegen[p];[b][p]"
                      "paletteuse=dither=bayer",
                      "-loop", "0", "-f", "gif", "file:" + temporary_path});
  } else {
    // H.264 in 4:2:0 needs even sizes; players expect yuv420p.
    arguments.insert(arguments.end(),
                     {"-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v", "libx264", "-pix_fmt",
                      "yuv420p", "-movflags", "+faststart", "-f", "mp4", "file:" + temporary_path});
  }
  return arguments;
}

PreviewOutcome MakePreview(const PreviewRequest& request,
                           const std::function<bool()>& should_stop) {
  const std::string temporary = TemporaryPathFor(request.path);
  const std::vector<std::string> arguments = FfmpegArguments(request, temporary);
  const ChildResult ffmpeg = RunChild(arguments, "", should_stop);
  if (!ffmpeg.found) {
    return PreviewOutcome::kNoFfmpeg;
  }
  std::error_code ignored;
  if (ffmpeg.stopped) {
    fs::remove(temporary, ignored);
    return PreviewOutcome::kStopped;
  }
  if (ffmpeg.exit_code != 0) {
    fs::remove(temporary, ignored);
    const std::string why = LastLine(ffmpeg.err);
    throw RunError("ffmpeg could not make the preview \"" + request.path + "\"" +
                   (why.empty() ? std::string() : ": " + why) + "; the frames are written");
  }
  std::error_code error;
  fs::rename(temporary, request.path, error);
  if (error) {
    fs::remove(temporary, ignored);
    throw RunError("cannot write the preview \"" + request.path + "\": " + error.message());
  }
  return PreviewOutcome::kMade;
}

}  // namespace plinket
