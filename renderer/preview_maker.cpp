/*
 * Makes a GIF or MP4 preview from frames already written, by running ffmpeg as a child process.
 * The arguments are built first, which also settles the format from the file's extension; then the
 * child is started with its error output on a pipe, the pipe is read to its end, and the exit
 * status is collected. ffmpeg writes to a temporary name, and only a successful run is renamed to
 * the requested path, so a failed one leaves an earlier preview as it was.
 */
#include "renderer/preview_maker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "renderer/image_files.h"
#include "renderer/run_failure.h"

extern char** environ;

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

// A fraction keeps rates exact that have no short decimal: a scale of 30000 and a step of 1001
// give "30000/1001".
std::string RateText(const FrameRate& rate) {
  return std::to_string(rate.time_scale) + "/" + std::to_string(rate.time_step);
}

// The last non-empty line of what ffmpeg printed, for the one-line error.
std::string LastLine(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) {
    --end;
  }
  // The search starts before the trimmed line ends: in "a\nb\n" end drops to 3, the newline found
  // is at 1, and "b" is returned.
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1));
}

// Owns the spawn actions, so that they are released on each way out of MakePreview, the throwing
// ones included.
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

}  // namespace

PreviewKind PreviewKindFor(const std::string& path) {
  const std::string extension = LowercaseExtension(path);
  if (extension == ".gif") {
    return PreviewKind::kGif;
  }
  if (extension == ".mp4") {
    return PreviewKind::kMp4;
  }
  // Reached through FfmpegArguments too, so MakePreview refuses another extension before any
  // process is started.
  throw UsageError("--preview \"" + path + "\": the preview is a .gif or an .mp4 file");
}

std::vector<std::string> FfmpegArguments(const PreviewRequest& request,
                                         const std::string& temporary_path) {
  // "-f image2" picks the image-sequence reader also for one unnumbered frame, which ffmpeg
  // would otherwise open with a reader that takes no start number; "file:" keeps a colon in a
  // folder's name from being read as a protocol.
  std::vector<std::string> arguments = {"ffmpeg",
                                        "-nostdin",
                                        "-hide_banner",
                                        "-loglevel",
                                        "error",
                                        "-y",
                                        "-framerate",
                                        RateText(request.rate),
                                        "-f",
                                        "image2",
                                        "-start_number",
                                        std::to_string(request.first_frame),
                                        "-i",
                                        "file:" + request.frames.FfmpegPattern(),
                                        "-frames:v",
                                        std::to_string(request.frame_count)};
  // The format is named with -f in both cases because the temporary name ends in ".part" and the
  // process id, which tells ffmpeg nothing. The GIF is scaled down to 640 wide at most and never
  // up: 1280 x 720 becomes 640 x 360, while a width of 500 stays.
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

PreviewOutcome MakePreview(const PreviewRequest& request) {
  const std::string temporary = TemporaryPathFor(request.path);
  const std::vector<std::string> arguments = FfmpegArguments(request, temporary);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    // These pointers lead into the strings of arguments, which must therefore stay unchanged until
    // the child is started. No shell reads them, so spaces and quotes in paths need no escaping.
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    throw RunError(std::string("cannot start ffmpeg: ") + std::strerror(errno));
  }
  SpawnActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The child carries the actions out in the order they were added: the write end has to become
  // its standard error before both pipe ends are closed.
  posix_spawn_file_actions_adddup2(actions.get(), pipe_ends[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(actions.get(), pipe_ends[0]);
  posix_spawn_file_actions_addclose(actions.get(), pipe_ends[1]);

  pid_t child = 0;
  // posix_spawnp returns the error number rather than setting errno. The parent's copy of the
  // write end is closed straight after, or the read loop below would never see the end of the
  // pipe.
  const int spawned = posix_spawnp(&child, "ffmpeg", actions.get(), nullptr, argv.data(), environ);
  ::close(pipe_ends[1]);
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    if (spawned == ENOENT) {
      return PreviewOutcome::kNoFfmpeg;
    }
    throw RunError(std::string("cannot start ffmpeg: ") + std::strerror(spawned));
  }
  std::string messages;
  char buffer[4096];
  // Read to the end before waiting for the child: with the order reversed, an ffmpeg with more to
  // say than the pipe holds would block, and both would wait for ever.
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got > 0) {
      messages.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::error_code ignored;
  // A child ended by a signal has no exit code and counts as failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // The file may not exist if ffmpeg stopped early; taking the error code keeps a failed removal
    // from throwing in place of ffmpeg's own message.
    fs::remove(temporary, ignored);
    const std::string why = LastLine(messages);
    throw RunError("ffmpeg could not make the preview \"" + request.path + "\"" +
                   (why.empty() ? std::string() : ": " + why) + "; the frames are written");
  }
  // The temporary is in the target's own folder, so this is a rename within one directory, and it
  // replaces an earlier preview in one step.
  std::error_code error;
  fs::rename(temporary, request.path, error);
  if (error) {
    fs::remove(temporary, ignored);
    throw RunError("cannot write the preview \"" + request.path + "\": " + error.message());
  }
  return PreviewOutcome::kMade;
}

}  // namespace plinket
