// A run's record for farm logs: --log-json appends one JSON record per frame (written, skipped
// or failed, with the file and its time), which parses line by line; -v puts each frame's time
// and file in the progress lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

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
  // The rerun as task 2 of Slurm's array job 55, as a chunk of one.
  std::vector<std::string> again = shot;
  again.insert(again.end(), {"--skip-existing", "--chunk", "1/1"});
  std::filesystem::remove(folder / "out/f_0005.png");
  ProcessOptions task;
  task.environment = {"SLURM_JOB_ID=58", "SLURM_ARRAY_JOB_ID=55", "SLURM_ARRAY_TASK_ID=2"};
  ASSERT_EQ(RunPlinket(again, task).exit_code, 0);

  const std::vector<nlohmann::json> records = Records(log);
  ASSERT_EQ(records.size(), 8u);
  std::map<std::string, std::vector<std::int64_t>> by_result;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const nlohmann::json& r = records[i];
    // Where and when it ran: UTC to the millisecond, this machine, and the task's ids.
    EXPECT_EQ(r.at("ended").get<std::string>().size(), 24u) << r;
    EXPECT_LE(r.at("started").get<std::string>(), r.at("ended").get<std::string>()) << r;
    EXPECT_FALSE(r.at("host").get<std::string>().empty()) << r;
    if (i >= 4) {
      EXPECT_EQ(r.at("job"), "58") << r;
      EXPECT_EQ(r.at("array_job"), "55") << r;
      EXPECT_EQ(r.at("task"), "2") << r;
      EXPECT_EQ(r.at("chunk"), "1/1") << r;
    } else {
      EXPECT_FALSE(r.contains("chunk")) << r;
    }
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

// The log named as a FIFO: opening it never waits, and a reader that stops reading neither
// holds the run past a signal that ends it nor makes the log and the disk disagree. Without a
// reader the run is refused at once (it waited in open() for good, deaf to SIGTERM). The signal
// comes while the program's writes wait for a reader that has stopped: one that reads again half
// a second later gets a "written" record of every frame on disk (the record was appended after
// the frame's write had ended, and the signal ended the run in between); one that never reads
// again holds the run two seconds past the signal at most.
TEST(RunLog, AFifoForTheLogNeverHoldsTheRunNorLosesARecord) {
  struct Case {
    const char* what;
    bool reader;
    bool reads_after_the_signal;
    int signal;
    int exit_code;
  };
  const Case cases[] = {
      {"NoReader", false, false, 0, 1},
      {"AHangupAndTheReaderReadsAgain", true, true, SIGHUP, 128 + SIGHUP},
      {"ATermAndTheReaderNeverReads", true, false, SIGTERM, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const std::string fifo = folder / "frames.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Our own write end keeps the reader from an end of file before the program opens its own.
    const int reader = c.reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const int keeper = c.reader ? ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK) : -1;
    std::string read;
    const auto take = [&] {
      char bytes[4096];
      const ssize_t got = ::read(reader, bytes, sizeof bytes);
      if (got > 0) {
        read.append(bytes, static_cast<std::size_t>(got));
      }
      return got > 0;
    };
    // Tiny frames, many more records than a pipe holds.
    const RunningProcess process = StartPlinket(
        {"render", "--frames", "0-1999", "--resolution", "quarter", "--region", "0,0,8,8",
         "--frames-at-once", "2", "-q", "-o", folder / "out/f_%04d.png", "--log-json", fifo});
    // The pipe is full when what it holds stays the same a while: the writes wait.
    bool signalled = c.signal == 0;
    int held = -1;
    auto held_since = std::chrono::steady_clock::now();
    const std::optional<ProcessResult> run = WaitAtMost(process, std::chrono::seconds(30), [&] {
      // A while after the signal: the program has heard it by then.
      if (signalled && c.reads_after_the_signal &&
          std::chrono::steady_clock::now() - held_since > std::chrono::milliseconds(500)) {
        while (take()) {
        }
      }
      int queued = 0;
      if (signalled || ::ioctl(reader, FIONREAD, &queued) != 0) {
        return;
      }
      const auto now = std::chrono::steady_clock::now();
      if (queued != held) {
        held = queued;
        held_since = now;
      } else if (queued > 0 && now - held_since > std::chrono::milliseconds(200)) {
        ASSERT_EQ(::kill(process.pid, c.signal), 0);
        signalled = true;
        held_since = now;
      }
    });
    if (!run) {
      ADD_FAILURE() << c.what << ": still running after 30 s";
      if (c.reader) {
        ::close(keeper);
        ::close(reader);
      }
      continue;
    }
    EXPECT_EQ(run->exit_code, c.exit_code) << c.what << ": " << run->err;
    if (!c.reader) {
      EXPECT_EQ(run->err, "plinket: --log-json \"" + fifo + "\" is a FIFO that no program reads\n");
      EXPECT_TRUE(folder.Files().empty()) << c.what;
      continue;
    }
    EXPECT_TRUE(signalled) << c.what << ": the pipe never filled";
    while (take()) {
    }
    ::close(keeper);
    ::close(reader);
    ExpectOnlyWholeFrames(folder.path());
    if (!c.reads_after_the_signal) {
      continue;
    }
    std::vector<std::string> logged;
    std::istringstream lines(read);
    for (std::string line; std::getline(lines, line);) {
      const nlohmann::json record = nlohmann::json::parse(line);
      EXPECT_EQ(record.at("result"), "written") << line;
      logged.push_back(
          std::filesystem::relative(record.at("file").get<std::string>(), folder.path()).string());
    }
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, folder.Files()) << c.what;
  }
}

}  // namespace
}  // namespace plinket_testing
