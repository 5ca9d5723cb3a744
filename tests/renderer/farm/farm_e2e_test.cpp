// plinket farm slurm without a cluster: the job script it prints (--dry-run), run the way
// sbatch runs an array task, renders that task's chunk; its faults stop it before anything is
// submitted. The test with a real cluster is tests/farm.
#include <gtest/gtest.h>

#include <fstream>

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
      {{"farm", "slurm", "--chunks", "0"}, 2, "N must lie in 1 to"},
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
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_TRUE(folder.Files().empty()) << c.message;
  }
}

TEST(FarmSlurm, ShellQuotingKeepsEveryCharacter) {
  EXPECT_EQ(plinket::ShellQuote("plain"), "'plain'");
  EXPECT_EQ(plinket::ShellQuote("a b$c`d\"e"), "'a b$c`d\"e'");
  EXPECT_EQ(plinket::ShellQuote("it's"), "'it'\\''s'");
  EXPECT_EQ(plinket::ShellQuote(""), "''");
}

}  // namespace
}  // namespace plinket_testing
