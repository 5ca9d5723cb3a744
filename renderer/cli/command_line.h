// The command line as typed: which command, and each option's text before it is checked.
// Structural faults (an unknown command or option, a missing option value, a stray argument)
// are UsageErrors here, with the nearest known name suggested.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plinket {

enum class Command {
  kRender,
  kBench,
  kParams,
  kAbout,
  kFarmSlurm,
  kFarmStatus,
  kFarmResume,
  kVersion,
  kHelp
};

struct RawOptions {
  std::optional<std::string> input;
  std::optional<std::string> output;
  std::optional<std::string> fps;
  std::optional<std::string> frame;
  std::optional<std::string> frames;
  std::optional<std::string> duration;
  std::optional<std::string> chunk;
  bool skip_existing = false;
  bool verbose = false;
  std::optional<std::string> log_json;
  std::vector<std::string> sets;
  std::vector<std::string> keys;
  std::optional<std::string> depth;
  std::optional<std::string> quality;
  std::optional<std::string> resolution;
  std::optional<std::string> par;
  std::optional<std::string> render_path;
  std::optional<std::string> region;
  std::optional<std::string> layer_window;
  std::optional<std::string> threads;
  std::optional<std::string> frames_at_once;
  std::optional<std::string> max_pixels;
  std::optional<std::string> lights;
  std::optional<std::string> preview;
  // render: the rain's passes as channels of each frame, and the file of the drops.
  std::optional<std::string> passes;
  std::optional<std::string> drops;
  std::optional<std::string> module;
  std::optional<std::string> repeat;
  std::vector<std::string> fail_calls;
  bool quiet = false;
  // params and about: JSON for scripts instead of text.
  bool json = false;
  // params: a frei0r host's control line to write (--for) or read back (--explain), the frame
  // size the host's positions are fractions of, and the controls or the line.
  std::optional<std::string> host_for;
  std::optional<std::string> explain;
  std::optional<std::string> frame_size;
  std::vector<std::string> words;
  // How input files are taken and frames written (file_settings.h).
  std::optional<std::string> channels;
  std::optional<std::string> input_space;
  std::optional<std::string> working_space;
  std::optional<std::string> output_space;
  std::optional<std::string> output_channels;
  std::optional<std::string> data_type;
  std::optional<std::string> compression;
  bool strict_colour = false;
  // The command line as typed, for the files' Software attribute.
  std::string command_line;
  // farm slurm: the number of chunks, sbatch's own arguments, print instead of submitting, and
  // the render options as typed, which every chunk's task is given.
  std::optional<std::string> chunks;
  std::vector<std::string> sbatch_args;
  bool dry_run = false;
  std::vector<std::string> render_arguments;
  // farm status and farm resume: the job's shared --log-json.
  std::optional<std::string> job_log;
};

struct CommandLine {
  Command command = Command::kHelp;
  RawOptions options;
  // For kHelp: the text to print.
  std::string help;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace plinket
