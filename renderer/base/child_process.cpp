#include "renderer/base/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include "renderer/base/run_failure.h"

extern char** environ;

namespace plinket {

namespace {

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Both ends of a pipe, closed when the scope ends unless handed on.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() {
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      throw RunError(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
  }
  ~Pipe() {
    Close(0);
    Close(1);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void Close(int end) {
    if (ends[end] >= 0) {
      ::close(ends[end]);
      ends[end] = -1;
    }
  }
};

// Our ends of the child's three standard streams.
struct ChildStreams {
  Pipe in;
  Pipe out;
  Pipe err;
};

// A signal ignored while in scope; its handler before is put back after.
class IgnoredSignal {
 public:
  explicit IgnoredSignal(int signal) : signal_(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal_, &ignore, &previous_);
  }
  ~IgnoredSignal() { sigaction(signal_, &previous_, nullptr); }
  IgnoredSignal(const IgnoredSignal&) = delete;
  IgnoredSignal& operator=(const IgnoredSignal&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
};

// Starts the program with its standard streams on the far ends of streams' pipes, which are
// closed here then; none when it is not on PATH. Throws RunError when it cannot be started for
// another reason.
std::optional<pid_t> Spawn(const std::vector<std::string>& arguments, ChildStreams& streams) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), streams.in.ends[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(actions.get(), streams.out.ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.get(), streams.err.ends[1], STDERR_FILENO);

  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environ);
  streams.in.Close(0);
  streams.out.Close(1);
  streams.err.Close(1);
  if (spawned != 0) {
    if (spawned == ENOENT) {
      return std::nullopt;
    }
    throw RunError("cannot start " + arguments[0] + ": " + std::strerror(spawned));
  }
  return child;
}

// Gives the child its input and collects its output and messages until it has closed both, or
// until should_stop asks for the end, when the child is sent SIGTERM.
void Converse(pid_t child, const std::string& input, ChildStreams& streams,
              const std::function<bool()>& should_stop, ChildResult& result) {
  std::size_t written = 0;
  if (input.empty()) {
    streams.in.Close(1);
  }
  char buffer[4096];
  for (;;) {
    pollfd fds[3] = {{streams.in.ends[1], POLLOUT, 0},
                     {streams.out.ends[0], POLLIN, 0},
                     {streams.err.ends[0], POLLIN, 0}};
    if (fds[0].fd < 0 && fds[1].fd < 0 && fds[2].fd < 0) {
      return;
    }
    if (should_stop && should_stop()) {
      result.stopped = true;
      ::kill(child, SIGTERM);
      return;
    }
    // With a stop to look for, the wait is short, so a signal that comes meanwhile is noticed.
    if (::poll(fds, 3, should_stop ? 100 : -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    if (fds[0].revents != 0) {
      const ssize_t sent =
          ::write(streams.in.ends[1], input.data() + written, input.size() - written);
      if (sent > 0) {
        written += static_cast<std::size_t>(sent);
      }
      if ((sent < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) {
        streams.in.Close(1);
      }
    }
    const std::pair<int, std::string*> readers[] = {{1, &result.out}, {2, &result.err}};
    for (const auto& [index, text] : readers) {
      if (fds[index].revents == 0) {
        continue;
      }
      Pipe& pipe = index == 1 ? streams.out : streams.err;
      const ssize_t got = ::read(pipe.ends[0], buffer, sizeof buffer);
      if (got > 0) {
        text->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        pipe.Close(0);
      }
    }
  }
}

// Waits for the child's end: its exit status, or 128 + the signal that ended it.
int WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& arguments, const std::string& input,
                     const std::function<bool()>& should_stop) {
  ChildStreams streams;
  ChildResult result;
  const std::optional<pid_t> child = Spawn(arguments, streams);
  if (!child) {
    return result;
  }
  result.found = true;
  {
    // A child that stops reading must not kill us with SIGPIPE; its exit status tells.
    const IgnoredSignal sigpipe(SIGPIPE);
    Converse(*child, input, streams, should_stop, result);
  }
  result.exit_code = WaitFor(*child);
  return result;
}

std::string LastLine(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) {
    --end;
  }
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1));
}

}  // namespace plinket
