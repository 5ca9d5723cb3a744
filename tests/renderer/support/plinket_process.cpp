/*
 * Starts child programs, collects their output and exit code, and manages temporary folders.
 * StartProgram sends the child's output to files and returns at once; Wait or WaitAtMost then
 * reaps the child, and Collected reads and deletes those files, so each started process is to be
 * waited for once. The working folder, file size limit and signal handling are changed in this
 * process around the spawn and put back afterwards. Since these and the name counter are shared by
 * the whole process, programs should be started from one thread at a time.
 */
#include "renderer/support/plinket_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace plinket_testing {

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

RunningProcess StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const ProcessOptions& options) {
  static int counter = 0;
  RunningProcess process;
  // The process id separates test programs running at once, and the counter separates the children
  // of one of them.
  const std::string stem = fs::temp_directory_path().string() + "/plinket_test_" +
                           std::to_string(::getpid()) + "_" + std::to_string(counter++);
  // Output goes to files and not pipes, so a child with much to say never blocks on a full pipe
  // while nobody is reading.
  process.out_file = stem + ".out";
  process.err_file = stem + ".err";

  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  // The pointers refer into argv_text, which must be complete before they are taken and must not
  // change until the spawn. The envp list below relies on env_text in the same way.
  std::vector<char*> argv;
  for (std::string& text : argv_text) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);

  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    // The inherited PATH is dropped when a replacement is given, as two entries of one name would
    // leave it open which one the child uses.
    if (options.path && std::strncmp(*e, "PATH=", 5) == 0) {
      continue;
    }
    env_text.emplace_back(*e);
  }
  if (options.path) {
    env_text.push_back("PATH=" + *options.path);
  }
  env_text.insert(env_text.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> envp;
  for (std::string& text : env_text) {
    envp.push_back(text.data());
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A child that reads its input gets end of file at once and does not wait on the terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, process.out_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int closed_pipe[2] = {-1, -1};
  if (options.stderr_closed) {
    // Close-on-exec marks both ends, but the copy that dup2 makes on stderr does not carry the
    // flag and so stays open in the child.
    if (::pipe2(closed_pipe, O_CLOEXEC) != 0) {
      throw std::runtime_error("cannot make a pipe");
    }
    // The copy must come before the closes, since actions run in the order they were added. No
    // error file is created on this branch, so the collected err is empty.
    posix_spawn_file_actions_adddup2(&actions, closed_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, closed_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, closed_pipe[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, process.err_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // Changing folder in the child is not in every libc's spawn; the program is given absolute
  // paths instead when a test needs a working folder, which it gets by running from there.
  std::string previous;
  if (options.working_folder) {
    previous = fs::current_path().string();
    fs::current_path(*options.working_folder);
  }
  // The child inherits the limit and the ignored signal; both are this process's own until
  // the spawn returns.
  struct rlimit previous_limit {};
  struct sigaction previous_action {};
  if (options.file_size_limit) {
    ::getrlimit(RLIMIT_FSIZE, &previous_limit);
    // Only the soft limit is lowered. The hard one stays, which is what lets this process raise
    // the soft limit again after the spawn.
    struct rlimit limit = previous_limit;
    limit.rlim_cur = static_cast<rlim_t>(*options.file_size_limit);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    struct sigaction ignore {};
    // An ignored signal stays ignored across exec, so a write beyond the limit fails with EFBIG in
    // the child and does not kill it.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous_action);
  }
  pid_t pid = 0;
  // The program is taken as a path, with no search through PATH. The error number is the return
  // value, not errno.
  const int spawned =
      posix_spawn(&pid, argv_text[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  if (options.file_size_limit) {
    ::setrlimit(RLIMIT_FSIZE, &previous_limit);
    ::sigaction(SIGXFSZ, &previous_action, nullptr);
  }
  if (options.working_folder) {
    fs::current_path(previous);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (options.stderr_closed) {
    // With the reading end gone, the program's first write to stderr breaks the pipe.
    ::close(closed_pipe[0]);
    ::close(closed_pipe[1]);
  }
  // Checked only after the limit, signal, folder and descriptors are put back, so the exception
  // leaves none of them changed.
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
  }
  process.pid = pid;
  return process;
}

RunningProcess StartPlinket(const std::vector<std::string>& arguments,
                            const ProcessOptions& options) {
  return StartProgram(PLINKET_BINARY, arguments, options);
}

namespace {

ProcessResult Collected(const RunningProcess& process, int status) {
  ProcessResult result;
  // A child ended by a signal is reported as a shell does it: SIGKILL, number 9, gives 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadWhole(process.out_file);
  result.err = ReadWhole(process.err_file);
  // Errors in removal are dropped, since a file may not exist, as with a closed stderr.
  std::error_code ignored;
  fs::remove(process.out_file, ignored);
  fs::remove(process.err_file, ignored);
  return result;
}

}  // namespace

ProcessResult Wait(const RunningProcess& process) {
  int status = 0;
  // A signal arriving in this process can interrupt the wait, which is then simply repeated.
  while (::waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
  }
  return Collected(process, status);
}

// Polls about every 5 ms and calls meanwhile on the calling thread between polls, so the time that
// callback takes counts towards the limit.
std::optional<ProcessResult> WaitAtMost(const RunningProcess& process,
                                        std::chrono::milliseconds limit,
                                        const std::function<void()>& meanwhile) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // With WNOHANG the call returns 0 while the child runs. Polling before looking at the deadline
    // means a child that has already ended still gives its result, even with a limit of 0.
    if (::waitpid(process.pid, &status, WNOHANG) == process.pid) {
      return Collected(process, status);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(process.pid, SIGKILL);
      // The killed child still has to be reaped and its files deleted; its result is dropped, and
      // the empty return tells the caller that time ran out.
      Wait(process);
      return std::nullopt;
    }
    if (meanwhile) {
      meanwhile();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

ProcessResult RunPlinket(const std::vector<std::string>& arguments, const ProcessOptions& options) {
  return Wait(StartPlinket(arguments, options));
}

// The command is a single argument after -c, so the shell itself handles its quoting, pipes and
// redirections.
ProcessResult RunShell(const std::string& command) {
  return Wait(StartProgram("/bin/sh", {"-c", command}, {}));
}

ScratchFolder::ScratchFolder() {
  // mkdtemp overwrites the six X characters in place, so the string must be writable and holds the
  // real path afterwards.
  std::string pattern = fs::temp_directory_path().string() + "/plinket_e2e_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch folder");
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Files() const {
  return FilesIn(path_);
}

// Paths are relative to the given folder, such as out/f_1.png, and folders themselves are not
// listed. The folder must exist, or the iterator throws.
std::vector<std::string> ScratchFolder::FilesIn(const std::string& path) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    if (entry.is_regular_file()) {
      files.push_back(fs::relative(entry.path(), path).string());
    }
  }
  // Directory order is unspecified, so sorting gives tests a stable list to compare.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace plinket_testing
