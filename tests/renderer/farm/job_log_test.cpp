// A farm job's shared log read back into where its shot stands: small logs, each with the
// outcome worked out by hand chunk by chunk, and the lines a log can hold that are not records.
#include "renderer/farm/job_log.h"

#include <gtest/gtest.h>

#include <sstream>

#include "renderer/base/run_failure.h"
#include "renderer/farm/shot_status.h"

namespace plinket {
namespace {

// Frames 1-9 in 3 chunks: 1-3, 4-6, 7-9.
const std::string kJob =
    R"({"submitted":"2024-05-01T10:00:00.000Z","job":"55","host":"head","array":"1-3",)"
    R"("chunks":3,"frames":"1-9","program":"/opt/plinket","folder":"/shots/a",)"
    R"("render":["in.png","-o","out/f_####.png","--log-json","log.jsonl"],"sbatch":[]})";

// The name is padded by a fixed "000", so it matches the four-digit pattern of the job only for
// frames 1 to 9. The record carries no host, job or time, which the reader has to accept.
std::string Written(int frame) {
  return R"({"frame":)" + std::to_string(frame) + R"(,"file":"out/f_000)" + std::to_string(frame) +
         R"(.png","ms":4.5,"result":"written"})";
}

// "done 1-3 | failed 5 | missing 6", a chunk as the cases spell it.
std::string Spelled(const ChunkStatus& chunk) {
  // A dash stands for no frames done, while failed and missing are left out when empty. Frames
  // with gaps come back as a stepped range: 1 and 3 done gives "done 1-3x2".
  std::string text = "done " + (chunk.done.Empty() ? "-" : chunk.done.Describe());
  for (const LoggedFrame& frame : chunk.failed) {
    text += " | failed " + std::to_string(frame.frame);
  }
  if (!chunk.missing.Empty()) {
    text += " | missing " + chunk.missing.Describe();
  }
  return text;
}

// Each case is a whole log, joined from its lines, read and reduced to a status, then compared as
// text. The job record comes first in each and fixes the nine frames and three chunks against
// which missing frames are found.
TEST(JobLog, EachChunkShowsItsFramesWrittenFailedAndMissing) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> chunks;
    // Chunk numbers counted from 1, as the array of the job counts them; a chunk is listed if it
    // has a failed or a missing frame.
    std::vector<std::int64_t> unfinished;
    std::int64_t bad_lines;
    std::int64_t first_bad_line;
  };
  const std::string failed8 =
      R"({"frame":8,"file":"out/f_0008.png","ms":2,"result":"failed","error":"frame 8: disk )"
      R"(full","started":"2024-05-01T10:01:00.000Z","ended":"2024-05-01T10:01:00.002Z",)"
      R"("host":"node4","job":"58","array_job":"55","task":"3","chunk":"3/3"})";
  // A skipped frame counts as done, just like a written one.
  const std::string skipped2 = R"({"frame":2,"file":"out/f_0002.png","ms":0,"result":"skipped"})";
  const Case cases[] = {
      {"complete, a frame found on disk by a rerun",
       {kJob, Written(1), Written(2), Written(3), Written(4), Written(5), Written(6), Written(7),
        Written(8), Written(9), skipped2},
       {"done 1-3", "done 4-6", "done 7-9"},
       {},
       0,
       0},
      {"a task that stopped, one that never ran",
       {kJob, Written(1), Written(2), Written(3), Written(4), Written(7)},
       {"done 1-3", "done 4 | missing 5-6", "done 7 | missing 8-9"},
       {2, 3},
       0,
       0},
      // A frame's last record is what it is: 8 failed and was then rendered again, 2 the other
      // way round.
      {"failed, and failed then written",
       {kJob, Written(1), Written(2), Written(3), Written(4), Written(5), Written(6), Written(7),
        failed8, Written(9), Written(8),
        R"({"frame":2,"file":"out/f_0002.png","ms":1,"result":"failed","error":"gone"})"},
       {"done 1-3x2 | failed 2", "done 4-6", "done 7-9"},
       {1},
       0,
       0},
      // Cut by a task killed as it wrote, run into the next record, garbage, a record of a kind
      // unknown, a frame of the wrong type: each passed over, the rest read. Blank lines are
      // nothing.
      {"torn and garbage lines",
       {kJob, Written(1), R"({"frame":2,"file":"out/f_0002.png","ms":4.5,"res)" + Written(3),
        "\x01\x02garbage", "", R"({"frame":"4","result":"written"})",
        R"({"frame":5,"result":"lost"})", R"(["not","a","record"])", Written(6), Written(2)},
       {"done 1-2 | missing 3", "done 6 | missing 4-5", "done - | missing 7-9"},
       {1, 2, 3},
       5,
       3},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& line : c.lines) {
      text += line + "\n";
    }
    std::istringstream in(text);
    const ShotStatus status = StatusOf(ReadJobLog(in));
    std::vector<std::string> chunks;
    for (const ChunkStatus& chunk : status.chunks) {
      chunks.push_back(Spelled(chunk));
    }
    EXPECT_EQ(chunks, c.chunks) << c.what;
    EXPECT_EQ(status.Unfinished(), c.unfinished) << c.what;
    EXPECT_EQ(status.bad_lines, c.bad_lines) << c.what;
    EXPECT_EQ(status.first_bad_line, c.first_bad_line) << c.what;
  }
}

// Frame 4 has the full set of fields and frame 6 the bare minimum, so both forms of the failure
// line are covered. The report names the array job 55 and its task, not the task's own job 58, and
// gives the time the frame ended.
TEST(JobLog, TheReportSaysWhereAndWhyAFrameFailed) {
  std::istringstream in(
      kJob + "\n" + Written(1) + "\n" + Written(2) + "\n" + Written(3) + "\n" +
      R"({"frame":4,"file":"out/f_0004.png","ms":2,"result":"failed","error":"frame 4: cannot )"
      R"(write \"out/f_0004.png\": Is a directory","started":"2024-05-01T10:01:00.000Z",)"
      R"("ended":"2024-05-01T10:01:00.002Z","host":"node4","job":"58","array_job":"55",)"
      R"("task":"2","chunk":"2/3"})" +
      "\n" + Written(7) + "\n" + Written(8) + "\n" + Written(9) + "\n" +
      // A task that ran before the log carried its place and time.
      R"({"frame":6,"file":"out/f_0006.png","ms":2,"result":"failed","error":"\u001b[2Jx"})");
  // Frame 6 has no place or time, so its brackets are dropped, and the escape byte in its error is
  // printed as \x1b so it can't act on a terminal. The total of 3 adds the two failed frames to
  // the missing one.
  EXPECT_EQ(StatusReport(StatusOf(ReadJobLog(in)), "shot a.jsonl"),
            "Shot: 9 frames (1-9) in 3 chunks; last job 55 (array 1-3), submitted "
            "2024-05-01T10:00:00.000Z\n"
            "chunk 1/3 (1-3): complete, 3 written\n"
            "chunk 2/3 (4-6): 0 written, 2 failed, 1 missing (5)\n"
            "  frame 4 failed (on node4, job 55 task 2, at 2024-05-01T10:01:00.002Z): frame 4: "
            "cannot write \"out/f_0004.png\": Is a directory\n"
            "  frame 6 failed: \\x1b[2Jx\n"
            "chunk 3/3 (7-9): complete, 3 written\n"
            "Incomplete: 3 of 9 frames failed or missing, in chunk 2; plinket farm resume shot "
            "a.jsonl renders them again\n");
}

TEST(JobLog, TheLastJobRecordedGivesTheShotAndItsSettingsComeBackWhole) {
  LoggedJob job;
  job.job = "61";
  job.submitted = "2024-05-01T11:00:00.000Z";
  job.host = "head";
  job.program = "/opt/plinket";
  job.folder = "/shots/it's here";
  // The line break inside the last argument must be escaped by JobRecord, since the log holds one
  // record per line.
  job.render_arguments = {"in.png", "--set", "Drip Rate=5", "-o", "a\nb/f_%04d.png"};
  job.sbatch_arguments = {"--partition=render"};
  job.chunks = 4;
  job.frames = "1-100x5";
  job.array = "2-3";
  std::istringstream in(kJob + "\n" + JobRecord(job) + "\n");
  // Both jobs are kept in file order, so the last one recorded is at the back.
  const JobLog log = ReadJobLog(in);
  ASSERT_EQ(log.jobs.size(), 2u);
  const LoggedJob& read = log.jobs.back();
  EXPECT_EQ(read.job, "61");
  EXPECT_EQ(read.folder, job.folder);
  EXPECT_EQ(read.render_arguments, job.render_arguments);
  EXPECT_EQ(read.sbatch_arguments, job.sbatch_arguments);
  EXPECT_EQ(read.array, "2-3");
  const ShotStatus status = StatusOf(log);
  ASSERT_EQ(status.chunks.size(), 4u);
  // 1-100x5 is the 20 frames 1, 6, up to 96, five to a chunk, so the fourth chunk starts at 76.
  // The array "2-3" doesn't narrow this: all four chunks are still reported.
  EXPECT_EQ(status.chunks[3].frames.Describe(), "76-96x5");
  EXPECT_EQ(log.bad_lines, 0);

  // A frame record alone doesn't say which frames the shot has, so there is nothing to measure it
  // against.
  std::istringstream no_job(Written(1) + "\n");
  EXPECT_THROW(StatusOf(ReadJobLog(no_job)), RunError);
}

// Neighbouring indices join into a range, even just two of them (9 and 10), and the rest are
// separated by commas.
TEST(JobLog, ArrayIndicesInSbatchsForm) {
  EXPECT_EQ(ArrayText({3}), "3");
  EXPECT_EQ(ArrayText({3, 7}), "3,7");
  EXPECT_EQ(ArrayText({2, 3, 4, 7, 9, 10}), "2-4,7,9-10");
}

}  // namespace
}  // namespace plinket
