// plinket farm slurm without a cluster: the job script it prints (--dry-run), run the way
// sbatch runs an array task, renders that task's chunk; its faults stop it before anything is
// submitted. farm status and farm resume follow such a job through its log. The test with a real
// cluster is tests/farm.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "renderer/farm/slurm_job.h"
#include "renderer/image_io/image_files.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

TEST(FarmSlurm, TheDryRunScriptRendersTheChunkOfItsArrayTask) {
  ScratchFolder folder;
  plinket::WriteFrameFile(PatternLayer(24, 16, plinket::PixelDepth::k8), folder / "in.png");
  // A name with a blank and a quote must reach the task as one argument.
  const std::vector<std::string> shot = {
      "in.png", "--frames", "0-8", "--set", "Drip Rate=5", "-o", "it's out/f_%04d.png"};
  std::vector<std::string> farm = {"farm", "slurm"};
  farm.insert(farm.end(), shot.begin(), shot.end());
  farm.insert(farm.end(), {"--chunks", "3", "--sbatch-arg=--partition=render", "--dry-run"});
  const ProcessResult dry = RunPlinket(farm, ProcessOptions{folder.path(), {}});
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_NE(dry.out.find("#SBATCH --array=1-3\n"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("'sbatch' '--parsable' '--partition=render'"), std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find("'-o' 'it'\\''s out/f_%04d.png' ${SLURM_CPUS_PER_TASK:+--threads "
                         "\"$SLURM_CPUS_PER_TASK\"} --chunk \"${SLURM_ARRAY_TASK_ID}/3\""),
            std::string::npos)
      << dry.out;
  EXPECT_EQ(dry.out.find("--dry-run"), std::string::npos) << dry.out;
  EXPECT_EQ(dry.out.find("--chunks"), std::string::npos) << dry.out;
  std::ofstream(folder / "job.sh") << dry.out;

  // As sbatch runs task 2 of a job of two CPUs a task, from another folder: the script goes
  // back to where it was made, and the task renders on the CPUs it was given.
  const ProcessResult task =
      RunShell("cd / && SLURM_ARRAY_TASK_ID=2 SLURM_CPUS_PER_TASK=2 bash " + folder / "job.sh");
  ASSERT_EQ(task.exit_code, 0) << task.err;
  EXPECT_NE(task.out.find("2 threads, 1 frame at once"), std::string::npos) << task.out;
  std::vector<std::string> alone = {"render"};
  alone.insert(alone.end(), shot.begin(), shot.end());
  alone.back() = "alone/f_%04d.png";
  alone.insert(alone.end(), {"--chunk", "2/3", "--quiet"});
  ASSERT_EQ(RunPlinket(alone, ProcessOptions{folder.path(), {}}).exit_code, 0);
  EXPECT_EQ(ScratchFolder::FilesIn(folder / "it's out"),
            (std::vector<std::string>{"f_0003.png", "f_0004.png", "f_0005.png"}));
  for (const char* name : {"/f_0003.png", "/f_0004.png", "/f_0005.png"}) {
    EXPECT_EQ(ReadBytes(folder / "it's out" + name), ReadBytes(folder / "alone" + name)) << name;
  }
  // Threads the options give are the task's, whatever its CPUs.
  std::vector<std::string> threads = farm;
  threads.insert(threads.end(), {"--threads", "3"});
  const ProcessResult given = RunPlinket(threads, ProcessOptions{folder.path(), {}});
  ASSERT_EQ(given.exit_code, 0) << given.err;
  EXPECT_EQ(given.out.find("SLURM_CPUS_PER_TASK"), std::string::npos) << given.out;
  EXPECT_NE(given.out.find("'--threads' '3'"), std::string::npos) << given.out;
  // Outside an array task the script refuses to run.
  const ProcessResult outside = RunShell("bash " + folder / "job.sh");
  EXPECT_NE(outside.exit_code, 0);
  EXPECT_NE(outside.err.find("sbatch --array task"), std::string::npos) << outside.err;
}

TEST(FarmSlurm, FaultsStopItBeforeAnythingIsSubmitted) {
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {{"farm", "slurm", "--frames", "0-9"}, 2, "farm slurm needs --chunks N"},
      {{"farm", "slurm", "--frames", "0-3", "--chunks", "5"}, 2, "4 frames make no 5 chunks"},
      // In the words of the option typed, not of the --chunk its tasks are given.
      {{"farm", "slurm", "--chunks", "0"},
       2,
       "plinket: --chunks must lie in 1 to 10000000, not 0\n"},
      {{"farm", "slurm", "--chunks", "six"},
       2,
       "plinket: --chunks \"six\" is not a whole number\n"},
      // sbatch's own arguments stand in the job script's comment: a newline would end it there,
      // and what follows would be a line of the script (an #SBATCH directive, say).
      {{"farm", "slurm", "--frames", "0-3", "--chunks", "2", "--sbatch-arg",
        "--comment=a\n#SBATCH --exclusive"},
       2,
       "plinket: --sbatch-arg \"--comment=a\\n#SBATCH --exclusive\" holds a newline or NUL; an "
       "argument of sbatch is one line\n"},
      {{"farm", "slurm", "--frames", "3-1", "--chunks", "2"}, 2, "is reversed"},
      {{"farm", "slurm", "--chunks", "2", "--chunk", "1/2"},
       2,
       "--chunk is not an option of plinket farm slurm; plinket render and plinket bench take it"},
      {{"farm", "slurmm"}, 2, "unknown farm \"slurmm\" (did you mean \"slurm\"?)"},
      // No sbatch on PATH: exit 1, with the way to see the script anyway.
      {{"farm", "slurm", "--frames", "0-3", "--chunks", "2"}, 1, "sbatch is not installed"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const ProcessResult run = RunPlinket(c.arguments, ProcessOptions{folder.path(), folder.path()});
    EXPECT_EQ(run.exit_code, c.exit_code) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "more than one line:\n" << run.err;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_TRUE(folder.Files().empty()) << c.message;
  }
}

TEST(FarmSlurm, ShellQuotingKeepsEveryCharacter) {
  EXPECT_EQ(plinket::ShellQuote("plain"), "'plain'");
  EXPECT_EQ(plinket::ShellQuote("a b$c`d\"e"), "'a b$c`d\"e'");
  EXPECT_EQ(plinket::ShellQuote("it's"), "'it'\\''s'");
  EXPECT_EQ(plinket::ShellQuote(""), "''");
  // Control characters as escapes, so the word never spans two lines of a script.
  EXPECT_EQ(plinket::ShellQuote("a\nb's\\\t"), "$'a\\x0ab\\'s\\\\\\x09'");
}

// Values a user may give the render options, each of them reaching the task as it was typed,
// none of them breaking a line of the job script or running as a command of its own: the only
// directives are the script's own, and every line is one the script writes.
TEST(FarmSlurm, NoValueBreaksALineOfTheJobScriptOrRunsInIt) {
  ScratchFolder folder;
  plinket::WriteFrameFile(PatternLayer(8, 6, plinket::PixelDepth::k8), folder / "in.png");
  const std::string scene = "lights\n#SBATCH --exclusive\ntouch injected\n.json";
  std::ofstream(folder / scene) << R"({"lights": [{"type": "ambient", "intensity": 50}]})";
  const std::string output = "it's $(touch injected) `touch injected`\t\r";
  const ProcessResult dry =
      RunPlinket({"farm", "slurm", "in.png", "--frames", "0-1", "--set", "Using=AE Lights",
                  "--lights", scene, "-o", output + "/f_%04d.png", "--chunks", "2",
                  "--sbatch-arg=--comment=$(touch injected)", "--dry-run"},
                 ProcessOptions::In(folder.path()));
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  std::istringstream script(dry.out);
  int directives = 0;
  int lines = 0;
  for (std::string line; std::getline(script, line); ++lines) {
    directives += line.rfind("#SBATCH", 0) == 0 ? 1 : 0;
    EXPECT_EQ(line.find_first_of("\t\r"), std::string::npos) << line;
    EXPECT_NE(line.rfind("touch", 0), 0u) << line;
  }
  EXPECT_EQ(directives, 2) << dry.out;
  EXPECT_EQ(lines, 11) << dry.out;
  std::ofstream(folder / "job.sh") << dry.out;
  const ProcessResult task = RunShell("cd / && SLURM_ARRAY_TASK_ID=2 bash " + folder / "job.sh");
  ASSERT_EQ(task.exit_code, 0) << task.err;
  EXPECT_EQ(ScratchFolder::FilesIn(folder / output), (std::vector<std::string>{"f_0001.png"}));
  EXPECT_FALSE(std::filesystem::exists(folder / "injected"));
}

// farm status and farm resume around a job whose sbatch and squeue are stand-ins on PATH: the
// stand-in sbatch keeps each script it is given, which the test then runs as the array tasks
// it chooses, as Slurm would. The real cluster's test is tests/farm.
class FarmJob {
 public:
  FarmJob() {
    std::filesystem::create_directories(folder_ / "bin");
    std::filesystem::create_directories(folder_ / "jobs");
    Program("sbatch", "n=$((77 + $(ls '" + folder_ / "jobs" + "' | grep -c 'sh$')))\ncat > '" +
                          folder_ / "jobs" + "'/$n.sh\necho \"$*\" > '" + folder_ / "jobs" +
                          "'/$n.args\necho $n\n");
    Program("squeue", "cat '" + folder_ / "queued" + "' 2>/dev/null || true\n");
    plinket::WriteFrameFile(PatternLayer(16, 12, plinket::PixelDepth::k8), folder_ / "in.png");
  }
  const ScratchFolder& folder() const { return folder_; }
  ProcessResult Plinket(const std::vector<std::string>& arguments) const {
    ProcessOptions options = ProcessOptions::In(folder_.path());
    options.path = folder_ / "bin:/usr/bin:/bin";
    return RunPlinket(arguments, options);
  }
  // Runs array task index of the job whose script the stand-in sbatch kept.
  void RunTask(const std::string& job, int index) const {
    const ProcessResult task = RunShell("cd / && SLURM_ARRAY_JOB_ID=" + job +
                                        " SLURM_ARRAY_TASK_ID=" + std::to_string(index) + " bash " +
                                        folder_ / "jobs/" + job + ".sh");
    ASSERT_EQ(task.exit_code, 0) << task.err;
  }

 private:
  void Program(const std::string& name, const std::string& body) const {
    const std::string path = folder_ / "bin/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  ScratchFolder folder_;
};

TEST(FarmResume, OnlyTheUnfinishedChunksRunAgainOnceTheJobHasLeftTheQueue) {
  const FarmJob farm;
  const ProcessResult submitted =
      farm.Plinket({"farm", "slurm", "in.png", "--frames", "0-5", "--chunks", "3", "-o",
                    "out/f_%04d.png", "--log-json", "logs/shot.jsonl", "--sbatch-arg=--qos=low"});
  ASSERT_EQ(submitted.exit_code, 0) << submitted.err;
  ASSERT_EQ(submitted.out, "77\n");
  // Chunk 2 never ran.
  farm.RunTask("77", 1);
  farm.RunTask("77", 3);
  ProcessResult status = farm.Plinket({"farm", "status", "logs/shot.jsonl"});
  EXPECT_EQ(status.exit_code, 3) << status.err;
  EXPECT_NE(status.out.find("\nchunk 2/3 (2-3): 0 written, 2 missing (2-3)\n"), std::string::npos)
      << status.out;

  std::ofstream(farm.folder() / "queued") << "77_2\n";
  const ProcessResult queued = farm.Plinket({"farm", "resume", "logs/shot.jsonl"});
  EXPECT_EQ(queued.exit_code, 1);
  EXPECT_EQ(queued.err,
            "plinket: job 77 is still queued or running (squeue); resume once it has ended, or "
            "end it with scancel 77\n");
  std::filesystem::remove(farm.folder() / "queued");

  const ProcessResult resumed =
      farm.Plinket({"farm", "resume", "logs/shot.jsonl", "--sbatch-arg=--qos=high"});
  ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
  ASSERT_EQ(resumed.out, "78\n");
  EXPECT_EQ(ReadBytes(farm.folder() / "jobs/78.args"), "--parsable --qos=low --qos=high\n");
  const std::string script = ReadBytes(farm.folder() / "jobs/78.sh");
  EXPECT_NE(script.find("#SBATCH --array=2\n"), std::string::npos) << script;
  EXPECT_NE(script.find("'--skip-existing' ${SLURM_CPUS_PER_TASK:+--threads "
                        "\"$SLURM_CPUS_PER_TASK\"} --chunk \"${SLURM_ARRAY_TASK_ID}/3\""),
            std::string::npos)
      << script;
  farm.RunTask("78", 2);
  status = farm.Plinket({"farm", "status", "logs/shot.jsonl"});
  EXPECT_EQ(status.exit_code, 0) << status.out;
  EXPECT_NE(status.out.find("last job 78 (array 2)"), std::string::npos) << status.out;
  EXPECT_EQ(ScratchFolder::FilesIn(farm.folder() / "out"),
            (std::vector<std::string>{"f_0000.png", "f_0001.png", "f_0002.png", "f_0003.png",
                                      "f_0004.png", "f_0005.png"}));

  const ProcessResult nothing = farm.Plinket({"farm", "resume", "logs/shot.jsonl"});
  EXPECT_EQ(nothing.exit_code, 0);
  EXPECT_EQ(nothing.out, "");
  EXPECT_EQ(nothing.err,
            "plinket: nothing to resume: all 6 frames of \"logs/shot.jsonl\" are written\n");
  EXPECT_FALSE(std::filesystem::exists(farm.folder() / "jobs/79.sh"));
}

TEST(FarmStatus, ABadLineIsSaidOnOneLineAndTheFaultsOfTheLogStopIt) {
  const FarmJob farm;
  ASSERT_EQ(farm.Plinket({"farm", "slurm", "in.png", "--frames", "0-1", "--chunks", "1", "-o",
                          "f_%04d.png", "--log-json", "shot.jsonl"})
                .exit_code,
            0);
  farm.RunTask("77", 1);
  {
    std::ofstream log(farm.folder() / "shot.jsonl", std::ios::app);
    log << "{\"frame\":9,\"fi\n";
  }
  const ProcessResult torn = farm.Plinket({"farm", "status", "shot.jsonl"});
  EXPECT_EQ(torn.exit_code, 0) << torn.err;
  EXPECT_NE(torn.out.find("\nComplete: all 2 frames written\n"), std::string::npos) << torn.out;
  EXPECT_EQ(torn.err,
            "plinket: farm log \"shot.jsonl\": 1 line is not a record (torn or garbage), passed "
            "over; the first is line 4\n");

  std::ofstream(farm.folder() / "frames_only.jsonl")
      << R"({"frame":1,"file":"f.png","ms":1,"result":"written"})"
      << "\n";
  std::filesystem::create_directory(farm.folder() / "folder.jsonl");
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {{"farm", "status"}, 2, "farm status needs the job's log: plinket farm status LOG.jsonl"},
      {{"farm", "resume"}, 2, "farm resume needs the job's log"},
      {{"farm", "status", "none.jsonl"}, 1, "farm log \"none.jsonl\" cannot be read"},
      {{"farm", "status", "folder.jsonl"}, 1, "farm log \"folder.jsonl\" is not a file"},
      {{"farm", "resume", "frames_only.jsonl"}, 1, "the log names no job"},
      {{"farm", "statuss"}, 2, "unknown farm \"statuss\" (did you mean \"status\"?)"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = farm.Plinket(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "more than one line:\n" << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
}

}  // namespace
}  // namespace plinket_testing
