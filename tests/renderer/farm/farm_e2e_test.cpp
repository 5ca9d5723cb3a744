// plinket farm slurm without a cluster: the job script it prints (--dry-run), run the way
// sbatch runs an array task, renders that task's chunk; its faults stop it before anything is
// submitted. The test with a real cluster is tests/farm.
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

}  // namespace
}  // namespace plinket_testing
