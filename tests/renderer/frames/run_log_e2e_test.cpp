// A run's record for farm logs: --log-json appends one JSON record per frame (written, skipped
// or failed, with the file and its time), which parses line by line; -v puts each frame's time
// and file in the progress lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "renderer/image_io/image_files.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

std::vector<nlohmann::json> Records(const std::string& path) {
  std::ifstream file(path);
  std::vector<nlohmann::json> records;
  for (std::string line; std::getline(file, line);) {
    records.push_back(nlohmann::json::parse(line));
  }
  return records;
}

TEST(RunLog, OneJsonRecordPerFrameAppendedForEachRun) {
  ScratchFolder folder;
  const std::string input = folder / "in.png";
  plinket::WriteFrameFile(PatternLayer(24, 16, plinket::PixelDepth::k8), input);
  const std::string log = folder / "logs/frames.jsonl";
  const std::vector<std::string> shot = {"render",     input, "--frames",
                                         "1-7x2",      "-o",  folder / "out/f_%04d.png",
                                         "--log-json", log,   "--quiet"};
  ASSERT_EQ(RunPlinket(shot).exit_code, 0);
  std::vector<std::string> again = shot;
  again.push_back("--skip-existing");
  std::filesystem::remove(folder / "out/f_0005.png");
  ASSERT_EQ(RunPlinket(again).exit_code, 0);

  const std::vector<nlohmann::json> records = Records(log);
  ASSERT_EQ(records.size(), 8u);
  std::map<std::string, std::vector<std::int64_t>> by_result;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const nlohmann::json& r = records[i];
    EXPECT_EQ(r.size(), 4u) << r;
    const std::int64_t frame = r.at("frame");
    EXPECT_EQ(r.at("file"), folder / ("out/f_000" + std::to_string(frame) + ".png"));
    by_result[r.at("result").get<std::string>() + (i < 4 ? " first" : " again")].push_back(frame);
    EXPECT_EQ(r.at("ms").get<double>() > 0, r.at("result") == "written") << r;
  }
  // Frames finish in any order, so each run's records are compared as sets.
  for (auto& [result, frames] : by_result) {
    std::sort(frames.begin(), frames.end());
  }
  EXPECT_EQ(by_result["written first"], (std::vector<std::int64_t>{1, 3, 5, 7}));
  EXPECT_EQ(by_result["skipped again"], (std::vector<std::int64_t>{1, 3, 7}));
  EXPECT_EQ(by_result["written again"], (std::vector<std::int64_t>{5}));
}

TEST(RunLog, AFailedFrameIsRecordedWithItsError) {
  ScratchFolder folder;
  const std::string log = folder / "frames.jsonl";
  // The host's first new world fails with 4, out of memory, in the only frame.
  const ProcessResult run =
      RunPlinket({"render", "--frame", "3", "--resolution", "quarter", "--fail-call",
                  "PF_NewWorld,1,4", "-o", folder / "f.png", "--log-json", log});
  ASSERT_EQ(run.exit_code, 1) << run.err;
  const std::vector<nlohmann::json> records = Records(log);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("frame"), 3);
  EXPECT_EQ(records[0].at("result"), "failed");
  EXPECT_NE(records[0].at("error").get<std::string>().find("frame 3: the effect failed"),
            std::string::npos)
      << records[0];
}

TEST(RunLog, VerboseLinesGiveEachFramesTimeAndFile) {
  ScratchFolder folder;
  const ProcessResult run = RunPlinket(
      {"render", "--frames", "0-1", "--resolution", "quarter", "-v", "-o", folder / "f_%04d.png"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* frame : {"0", "1"}) {
    const std::string start = std::string("frame ") + frame + " done in ";
    const std::size_t at = run.err.find(start);
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
    EXPECT_NE(line.find(" ms, " + folder / "f_000" + frame + ".png (", start.size()),
              std::string::npos)
        << line;
  }
}

}  // namespace
}  // namespace plinket_testing
