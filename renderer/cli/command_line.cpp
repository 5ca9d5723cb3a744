/*
 * Declares plinket's commands and options with CLI11, parses argv and gives back the chosen
 * command with its options as raw text, or a request for help or the version. A Builder registers
 * the options and notes their names, which commands take them and which need a value; the later
 * checks read those tables, so declaring comes first. argv is then searched for empty joined
 * values, CLI11 parses it, the command is picked, and the collected values and leftover words are
 * checked. Faults in the command line leave as UsageError.
 */
#include "renderer/cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "renderer/base/run_failure.h"
#include "suggestions/nearest_name.h"

namespace plinket {

namespace {

// A command's name as typed after the program's: "render", "farm slurm".
std::string FullName(const CLI::App* command) {
  // Climbs from the command towards the program and stops at the app without a parent, so
  // "plinket" itself is left out: slurm gives "slurm", then "farm slurm".
  std::string name = command->get_name();
  for (const CLI::App* parent = command->get_parent();
       parent != nullptr && parent->get_parent() != nullptr; parent = parent->get_parent()) {
    name = parent->get_name() + " " + name;
  }
  return name;
}

// Collects what the options were given while CLI11 parses. The callbacks hold this and references
// into options, so a Builder must stay in place and alive until parsing is over.
struct Builder {
  CLI::App app{"plinket: rain on any image or sequence, rendered by the Plinket effect module",
               "plinket"};
  RawOptions options;
  std::vector<std::string> option_names;
  // Options that take a value, so the render options a farm passes on keep each value with its
  // option even when the value looks like an option.
  std::vector<std::string> value_options;
  // The commands that take each option, to say where an option given to the wrong one belongs.
  std::map<std::string, std::vector<std::string>> takers;
  // Every option's value as typed, with the option's long name, checked once parsing is done.
  std::vector<std::pair<std::string, std::string>> values;

  // Registers an option whose text is kept for checking later, when the whole command line is
  // known; the help shows it as type ("N", "{draft,high}": the choices, typed as they are).
  void Text(CLI::App* command, const std::string& names, const std::string& type,
            std::optional<std::string>& target, const std::string& description) {
    command
        ->add_option_function<std::string>(
            names,
            [this, &target, name = LongName(names)](const std::string& value) {
              // Kept twice on purpose: values pairs the text with the option's name for
              // CheckValues, while the optional target tells an option not given from one given.
              values.emplace_back(name, value);
              target = value;
            },
            description)
        ->type_name(type);
    Remember(command, names, true);
  }
  void List(CLI::App* command, const std::string& names, const std::string& type,
            std::vector<std::string>& target, const std::string& description) {
    // One value per occurrence, so an INPUT after a --set is not taken as a second value.
    command
        ->add_option_function<std::vector<std::string>>(
            names,
            [this, &target, name = LongName(names)](const std::vector<std::string>& given) {
              for (const std::string& value : given) {
                values.emplace_back(name, value);
              }
              // take_all hands the values of all occurrences over together, so the list is
              // assigned, not appended to.
              target = given;
            },
            description)
        ->allow_extra_args(false)
        ->take_all()
        ->type_name(type);
    Remember(command, names, true);
  }
  void Flag(CLI::App* command, const std::string& names, bool& target,
            const std::string& description) {
    command->add_flag(names, target, description);
    Remember(command, names);
  }
  static std::string LongName(const std::string& names) {
    // The long name has to be written last: "-o,--output" gives "--output". Without a comma rfind
    // answers npos, and npos + 1 wraps to 0, so "--fps" is taken whole.
    return names.substr(names.rfind(',') + 1);
  }
  // Splits names at the commas and records each spelling by itself, so "-o" and "--output" are
  // both known to the checks that compare words of argv. Flags leave takes_value false and stay
  // out of value_options; otherwise those checks would skip the word after a flag as its value.
  void Remember(const CLI::App* command, const std::string& names, bool takes_value = false) {
    std::size_t start = 0;
    while (start < names.size()) {
      const std::size_t comma = names.find(',', start);
      // With no comma left, comma is npos and the length runs past the end; substr cuts it to what
      // remains.
      const std::string name = names.substr(start, comma - start);
      if (name.size() > 1 && name[0] == '-') {
        option_names.push_back(name);
        if (takes_value) {
          value_options.push_back(name);
        }
        std::vector<std::string>& commands = takers[name];
        const std::string taker = FullName(command);
        // Keeps a command from being named twice in UnexpectedArgument's message.
        if (std::find(commands.begin(), commands.end(), taker) == commands.end()) {
          commands.push_back(taker);
        }
      }
      start = comma == std::string::npos ? names.size() : comma + 1;
    }
  }

  void Module(CLI::App* command) {
    Text(command, "--module", "PATH", options.module,
         "The effect module to load (default: Plinket.so beside this program)");
  }

  void ParamsLine(CLI::App* command) {
    Text(command, "--for", "{ffmpeg,gstreamer,melt}", options.host_for,
         "Print that host's filter for the controls given as \"NAME=VALUE\" in the units of "
         "--set (the filter's own Frame Rate, Scene File, Time Unit, Light X, Light Y and Native "
         "Units too): ffmpeg's frei0r=... for -vf, gst-launch-1.0's element with its "
         "properties, melt's -attach arguments");
    Text(command, "--explain", "{ffmpeg,gstreamer,melt}", options.explain,
         "Read that host's filter line back into the controls in the units of --set, and say "
         "what the host does not hand on and which values it cannot reach (a melt line after "
         "--)");
    Text(command, "--size", "WxH", options.frame_size,
         "The frames' size in the host, for Light Position, Light X and Light Y in pixels");
    // Positional words go straight into options without passing through Text, so they are not in
    // values and CheckValues does not look at them. One list serves both uses: the controls for
    // --for, the host's line for --explain.
    command
        ->add_option_function<std::vector<std::string>>(
            "CONTROLS", [this](const std::vector<std::string>& given) { options.words = given; },
            "With --for: \"NAME=VALUE\" for each control; with --explain: the host's line")
        ->type_name("\"NAME=VALUE\"...|LINE");
  }

  void Json(CLI::App* command) {
    Flag(command, "--json", options.json, "Print JSON for scripts instead of text");
  }

  void JobLog(CLI::App* command) {
    command
        ->add_option_function<std::string>(
            "LOG", [this](const std::string& value) { options.job_log = value; },
            "The job's --log-json, which its tasks share")
        ->type_name("FILE");
  }

  // Taken by render and bench. farm slurm has --chunks instead, the number of tasks, so --chunk
  // given to it is answered with the two commands that take it.
  void Chunk(CLI::App* command) {
    Text(command, "--chunk", "I/N", options.chunk,
         "I/N: only the I-th of N equal, contiguous chunks of the frames (the last one takes "
         "the remainder), for a farm's array of tasks");
  }

  void Output(CLI::App* command) {
    Text(command, "-o,--output", "PATTERN", options.output,
         "Output files with a frame-number field; the extension picks the format "
         "(any OpenImageIO writes: png, tif, exr, jpg, ...). Default out/plinket_%04d.png");
    Flag(command, "--skip-existing", options.skip_existing,
         "Leave frames whose file reads back whole at the run's size and channels, and render "
         "the rest (a damaged one again), for a re-queued task");
    Flag(command, "-v,--verbose", options.verbose,
         "Each frame's time and file on a line of its own");
    Text(command, "--log-json", "FILE", options.log_json,
         "Append one JSON record per frame to FILE (frame, file, ms, result), for farm logs");
  }

  // The render options as typed after the farm's command names, without the farm's own.
  std::vector<std::string> RenderArguments(int argc, const char* const* argv, int first) const {
    const std::vector<std::string> farm_values = {"--chunks", "--sbatch-arg"};
    const auto is = [](const std::vector<std::string>& names, const std::string& name) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Works on argv as typed, because the words are to be passed on unchanged. For example
    // "shot.exr --chunks 4 --fps 24 --dry-run" keeps "shot.exr --fps 24": --chunks goes with its
    // value, and --dry-run goes alone.
    std::vector<std::string> kept;
    for (int i = first; i < argc; ++i) {
      const std::string argument = argv[i];
      const std::string name = argument.substr(0, argument.find('='));
      // True for "--chunks=4", where name is the shorter "--chunks"; the value is then in the same
      // word and no further one may be skipped.
      const bool joined = name.size() != argument.size();
      if (argument == "--dry-run") {
        continue;
      }
      if (is(farm_values, name)) {
        i += joined ? 0 : 1;
        continue;
      }
      kept.push_back(argument);
      // The value is copied unread along with its option. Were it left to the next round, a value
      // that matched one of the farm's own options would be dropped and its option would lose it.
      if (!joined && is(value_options, name) && i + 1 < argc) {
        kept.push_back(argv[++i]);
      }
    }
    return kept;
  }

  // Shared by render, bench and farm slurm, so an option added here is accepted by all three. It
  // also enters the text PixelCommandLine records, unless its spellings are listed in kLeftOut.
  void RenderOptions(CLI::App* command) {
    command
        ->add_option_function<std::string>(
            "INPUT", [this](const std::string& value) { options.input = value; },
            "An image file, or a numbered sequence such as shot_%04d.exr or shot_####.exr "
            "(default: the built-in test card)")
        ->type_name("FILE|PATTERN");
    Text(command, "--fps", "RATE", options.fps,
         "Frame rate: 30, 25, 24, 29.97, 23.976 or N/D (default: the input's, else 30)");
    Text(command, "--frame", "N", options.frame, "Render this one frame");
    Text(command, "--frames", "LIST", options.frames,
         "Render these frames: 5, FIRST-LAST (both included), 1-100x5 (in steps) or 1,5,9; "
         "negative numbers too (default: a sequence's frames on disk, otherwise 3 seconds)");
    Text(command, "--duration", "SECONDS", options.duration,
         "Render this many seconds from frame 0 (default 3)");
    List(command, "--set", "\"NAME=VALUE\"", options.sets,
         "Set a control by its name: \"Drip Rate=2\", \"Light Color=255,200,80\" (repeatable)");
    List(command, "--key", "\"NAME=T:V,...\"", options.keys,
         "Animate a control with keyframes at times in seconds, or at frame numbers with f: "
         "\"Drip Rate=0:1,2:4\" or \"Drip Rate=1001f:1,1048f:4\" (repeatable)");
    // The choices in braces are only what the help shows; type_name restricts nothing. "--depth
    // 12" passes through here as the text "12", so whoever reads the options has to check it.
    Text(command, "--depth", "{8,16,32}", options.depth,
         "Layer depth 8, 16 or 32 (default: the input's)");
    Text(command, "--quality", "{draft,high}", options.quality, "draft or high (default high)");
    Text(command, "--resolution", "{full,half,third,quarter}", options.resolution,
         "full, half, third or quarter (default full)");
    Text(command, "--par", "RATIO", options.par,
         "Pixel aspect ratio, e.g. 1, 2 or 10/11 (default: the input's, else 1)");
    Text(command, "--render", "{smart,classic}", options.render_path,
         "smart or classic (default smart)");
    Text(command, "--region", "X,Y,W,H", options.region,
         "X,Y,W,H: smart-render only this rectangle of the frame (in output pixels)");
    Text(command, "--layer-window", "{display,data}", options.layer_window,
         "The input's window that is the layer: display (the default; the data window placed "
         "in it) or data (the data window alone)");
    Text(command, "--threads", "N", options.threads,
         "Threads of the host's pixel iterator per frame (default: all cores)");
    Text(command, "--frames-at-once", "N", options.frames_at_once,
         "Frames rendered in parallel (default: chosen for the machine)");
    Text(command, "--max-pixels", "N", options.max_pixels,
         "Refuse inputs of more pixels than this, before reading them (default 50000000)");
    Text(command, "--lights", "SCENE.json", options.lights,
         "Scene file (JSON) with the composition's lights, for \"Using=AE Lights\"");
    List(command, "--fail-call", "SERVICE,K,CODE", options.fail_calls,
         "SERVICE,K,CODE: make the K-th call of a host service answer CODE, to see how the "
         "effect reports host failures (repeatable)");
    Flag(command, "-q,--quiet", options.quiet, "No progress and no summary");
    Module(command);
    Text(command, "--channels", "NAMES", options.channels,
         "The input's channels to take as colour and alpha, by name: R,G,B,A (the default, "
         "found by name), diffuse.R,diffuse.G,diffuse.B or Y for grey");
    Text(command, "--input-space", "NAME", options.input_space,
         "The input's colour space (default: its tag, else linear for float and sRGB for "
         "integer files)");
    Text(command, "--working-space", "NAME", options.working_space,
         "The colour space the effect works in (default: the input's)");
    Flag(command, "--strict-colour", options.strict_colour,
         "Stop (exit 2) when $OCIO names a colour configuration that cannot be read, rather "
         "than warn and use the built-in colour spaces");
  }

  void FileOptions(CLI::App* command) {
    Text(command, "--output-space", "NAME", options.output_space,
         "The frames' colour space (default: linear for half and float files, sRGB for "
         "integer ones)");
    Text(command, "--output-channels", "NAMES", options.output_channels,
         "The frames' channels, such as R,G,B or Y,A or R,G,B,A,Z (default: the input's)");
    Text(command, "--data-type", "{uint8,uint10,uint12,uint16,half,float}", options.data_type,
         "uint8, uint10, uint12 (DPX, TIFF), uint16, half or float (default: the input's where "
         "the format holds it, else by the layer's depth)");
    Text(command, "--compression", "NAME[:QUALITY]", options.compression,
         "NAME[:QUALITY] for the format: zip, piz, dwaa:45 for EXR; zip:6 for PNG; jpeg:90 for "
         "JPEG; lzw, zip for TIFF");
  }
};

// CLI11 takes whatever follows an option as its value, so "-o --quiet" would write a file named
// "--quiet", and an empty value could fall back to a default; both are faults of the command
// line. A value such as "-3" is a number, not an option; a file whose name starts with '-' is
// still reached as ./-name.
void CheckValues(const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    if (value.empty()) {
      throw UsageError(name + " needs a value, not an empty one; see plinket --help");
    }
    // sbatch's own options are the values of --sbatch-arg.
    if (name != "--sbatch-arg" && value.size() > 1 && value[0] == '-' &&
        (value[1] == '-' || std::isalpha(static_cast<unsigned char>(value[1])))) {
      // Refused only when a dash or a letter follows the first dash: "-q" and "--quiet" fail,
      // while "-3", "-.5" and a lone "-" pass.
      throw UsageError(name + " needs a value, not the option \"" + value + "\"");
    }
  }
}

// CLI11 reads "--output=" as the option with its value still to come and takes the next word
// for it, so "--output=$OUT" with OUT unset would write over the input that follows. The value
// typed is the empty text after '='. A word that is an option's value is left alone (sbatch's
// own options are the values of --sbatch-arg).
void CheckJoinedValues(const std::vector<std::string>& value_options, int argc,
                       const char* const* argv) {
  // The names are those of all commands together, since this runs before it is known which command
  // was chosen.
  const auto takes_value = [&](const std::string& name) {
    return std::find(value_options.begin(), value_options.end(), name) != value_options.end();
  };
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // After "--" the words are no longer options, so one ending in '=' is not a missing value.
    if (argument == "--") {
      return;
    }
    const std::size_t equals = argument.find('=');
    if (argument.rfind("--", 0) != 0 || equals == std::string::npos) {
      // An option with its value in the next word, such as "-o out=" or "--set" and its control,
      // has that word skipped, so a value is never examined as an option. Other words move on by
      // one.
      i += takes_value(argument) ? 1 : 0;
      continue;
    }
    const std::string name = argument.substr(0, equals);
    // For "--output=" the sign is at index 8 and the size is 9, so nothing follows it. A name that
    // takes no value, or is unknown, is left for the parse and the check of leftovers.
    if (equals + 1 == argument.size() && takes_value(name)) {
      throw UsageError(name + " needs a value, not an empty one; see plinket --help");
    }
  }
}

[[noreturn]] void UnexpectedArgument(
    const std::string& argument, const std::vector<std::string>& known,
    const std::string& command = {},
    const std::map<std::string, std::vector<std::string>>& takers = {}) {
  // Words the fault by what was typed: an option that belongs to other commands, an option nobody
  // takes, or a plain word. Callers that pass no takers get only the last two.
  if (argument.size() > 1 && argument[0] == '-') {
    // Cut at '=' so that "--chunks=4" is looked up, and reported, as "--chunks".
    const std::string name = argument.substr(0, argument.find('='));
    if (const auto found = takers.find(name); found != takers.end()) {
      std::string listed;
      for (const std::string& taker : found->second) {
        listed += (listed.empty() ? "" : " and ") + ("plinket " + taker);
      }
      // "-o" given to bench reads "-o is not an option of plinket bench; plinket render and
      // plinket farm slurm take it"; a single taker gets "takes".
      throw UsageError(name + " is not an option of plinket " + command + "; " + listed + " take" +
                       (found->second.size() == 1 ? "s" : "") + " it");
    }
    throw UsageError("unknown option \"" + name + "\"" + DidYouMean(name, known) +
                     "; see plinket --help");
  }
  throw UsageError("unexpected argument \"" + argument + "\"; see plinket --help");
}

// The command line as the frames' files record it: the program by its name only, and without
// what does not change a frame's pixels (where it is written, which frames, how the work is
// split and shown), so the same frame is the same bytes however a run was divided.
std::string PixelCommandLine(int argc, const char* const* argv) {
  // The second member says whether the option takes a value, which then has to be dropped with it.
  // Names are compared exactly, so an option with a short and a long spelling needs an entry for
  // each. An option that does not change pixels but is absent here would make the files of equal
  // frames differ.
  static const std::pair<const char*, bool> kLeftOut[] = {{"-o", true},
                                                          {"--output", true},
                                                          {"--frame", true},
                                                          {"--frames", true},
                                                          {"--duration", true},
                                                          {"--chunk", true},
                                                          {"--threads", true},
                                                          {"--frames-at-once", true},
                                                          {"--preview", true},
                                                          {"--log-json", true},
                                                          {"--drops", true},
                                                          {"-q", false},
                                                          {"--quiet", false},
                                                          {"-v", false},
                                                          {"--verbose", false},
                                                          {"--skip-existing", false},
                                                          {"--strict-colour", false}};
  // Stands in for argv[0], whose path can differ between machines. "render in.exr --frames 1-9
  // --threads=4 --fps 24" is recorded as "plinket render in.exr --fps 24".
  std::string text = "plinket";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::string name = argument.substr(0, argument.find('='));
    bool left_out = false;
    for (const auto& [option, takes_value] : kLeftOut) {
      if (name == option) {
        left_out = true;
        // "--frame 5" drops two words, "--frame=5" only the one, because there name is shorter
        // than argument. Each name is listed once, so i moves at most once for a word.
        i += takes_value && name == argument ? 1 : 0;
      }
    }
    if (!left_out) {
      // An empty word would vanish from the text and one with blanks would read as several, so
      // they are put in single quotes: Drip Rate=2 is recorded as 'Drip Rate=2'.
      const bool quote = argument.empty() || argument.find_first_of(" \t\"'") != std::string::npos;
      text += " " + (quote ? "'" + argument + "'" : argument);
    }
  }
  return text;
}

// The program's commands, each with its options.
struct Commands {
  // The app owns these objects, so the pointers hold only as long as the Builder does.
  // ParseCommandLine compares them with the chosen command to tell which one it is.
  CLI::App* render = nullptr;
  CLI::App* bench = nullptr;
  CLI::App* params = nullptr;
  CLI::App* about = nullptr;
  CLI::App* farm = nullptr;
  CLI::App* slurm = nullptr;
  CLI::App* status = nullptr;
  CLI::App* resume = nullptr;
};

Commands DeclareCommands(Builder& builder, bool& version) {
  CLI::App& app = builder.app;
  // Leftover words are kept for remaining() instead of making CLI11 throw, so ChosenCommand can
  // name an unknown command and suggest a near one.
  app.allow_extras();
  // None is allowed as well, because "plinket" alone prints the help and "plinket --version" names
  // no command.
  app.require_subcommand(0, 1);
  // Declared on the program alone and not through Flag, so it is absent from option_names and
  // takers and no command lists it as its own.
  app.add_flag("--version", version, "Print the version, the effect module's, and exit");
  app.footer(
      "Run 'plinket COMMAND --help' for a command's options. Exit codes: 0 done, 1 a fault "
      "found while running, 2 a fault in the command line, 130 interrupted by Ctrl-C, 143 "
      "ended by SIGTERM (129 by SIGHUP, 141 by SIGPIPE); farm status: 3 the shot is not "
      "complete.");

  Commands commands;
  commands.render = app.add_subcommand("render", "Render frames of rain into image files");
  builder.RenderOptions(commands.render);
  builder.Chunk(commands.render);
  builder.Output(commands.render);
  builder.FileOptions(commands.render);
  builder.Text(commands.render, "--preview", "{FILE.gif,FILE.mp4}", builder.options.preview,
               "Also make an animated preview, FILE.gif or FILE.mp4 (needs ffmpeg)");
  builder.Text(commands.render, "--passes", "{height,normal}", builder.options.passes,
               "Also write the rain's surface into each frame as float channels: height as "
               "rain.height, normal as rain.N.X, rain.N.Y, rain.N.Z (both: height,normal; EXR "
               "frames only)");
  builder.Text(commands.render, "--drops", "FILE.json", builder.options.drops,
               "Also write every drop alive in each frame rendered (the frame it fell on, its "
               "centre in layer pixels, amplitude and radius) to FILE.json");

  commands.bench = app.add_subcommand(
      "bench", "Time the frames without writing them: median, minimum and maximum ms per frame");
  // Bench writes no frames and so gets neither Output nor FileOptions; their options, given here,
  // become leftovers and are reported with the commands that take them.
  builder.RenderOptions(commands.bench);
  builder.Chunk(commands.bench);
  builder.Text(commands.bench, "--repeat", "N", builder.options.repeat,
               "Render the frames this many times (default 1)");

  commands.params = app.add_subcommand(
      "params",
      "List the effect's controls, from the module; or write the frei0r filter's control line "
      "for ffmpeg, GStreamer or melt from controls in the units of --set, or read one back");
  builder.Module(commands.params);
  builder.Json(commands.params);
  builder.ParamsLine(commands.params);
  commands.about = app.add_subcommand("about", "Show the effect's About text and identity");
  builder.Module(commands.about);
  builder.Json(commands.about);

  commands.farm = app.add_subcommand(
      "farm", "Render a shot as chunks on a cluster, see where its job stands and finish it");
  // As for the program, none is allowed: a bare "plinket farm" reaches ChosenCommand, which gives
  // the farm's help.
  commands.farm->require_subcommand(0, 1);
  commands.slurm = commands.farm->add_subcommand(
      "slurm",
      "Submit a Slurm job array (sbatch --array) whose tasks each render one chunk of the "
      "frames with plinket render --chunk I/N; prints the job id");
  builder.RenderOptions(commands.slurm);
  builder.Output(commands.slurm);
  builder.Text(commands.slurm, "--chunks", "N", builder.options.chunks,
               "The number of chunks, one array task each (required)");
  builder.List(commands.slurm, "--sbatch-arg", "ARG", builder.options.sbatch_args,
               "An argument for sbatch itself, e.g. --sbatch-arg=--partition=render "
               "(repeatable)");
  builder.Flag(commands.slurm, "--dry-run", builder.options.dry_run,
               "Print the job script instead of submitting it");

  commands.status = commands.farm->add_subcommand(
      "status",
      "Read a farm job's --log-json and print, chunk by chunk, the frames written, failed (with "
      "the reason) and missing; exit 0 when the shot is complete, 3 when it is not");
  builder.JobLog(commands.status);
  commands.resume = commands.farm->add_subcommand(
      "resume",
      "Submit again, as a new job array of only their indices, the chunks whose frames the "
      "--log-json of a farm slurm job shows failed or missing, with the job's own settings and "
      "--skip-existing; prints the new job id");
  builder.JobLog(commands.resume);
  // Writes the same field as farm slurm's --sbatch-arg, as --dry-run below does too. At most one
  // farm command is taken per run, so the two declarations do not disturb each other.
  builder.List(commands.resume, "--sbatch-arg", "ARG", builder.options.sbatch_args,
               "An argument for sbatch, after the job's own, which it overrides (repeatable)");
  builder.Flag(commands.resume, "--dry-run", builder.options.dry_run,
               "Print the job script instead of submitting it");
  builder.Flag(commands.resume, "-q,--quiet", builder.options.quiet, "Print only the job id");

  for (CLI::App* command : {commands.render, commands.bench, commands.params, commands.about,
                            commands.farm, commands.slurm, commands.status, commands.resume}) {
    // Each command holds its own leftovers, which are read after the parse to say where a
    // misplaced option belongs. If extras were not allowed, CLI11 would throw its own message
    // first.
    command->allow_extras();
  }
  return commands;
}

// Parses the command line; CLI11's faults become UsageErrors. False when help is asked for.
bool Parse(CLI::App& app, int argc, const char* const* argv) {
  // CLI11 reports a request for help by an exception too, and both CallForHelp and
  // ArgumentMismatch derive from ParseError. The general handler therefore has to stay last, or
  // asking for help would end as a UsageError.
  try {
    app.parse(argc, argv);
    return true;
  } catch (const CLI::CallForHelp&) {
    return false;
  } catch (const CLI::ArgumentMismatch& error) {
    // CLI11 words this "--fps: 1 required TEXT missing"; the option's name is what matters.
    const std::string what = error.what();
    const std::size_t colon = what.find(':');
    if (colon != std::string::npos && what.rfind("missing") != std::string::npos) {
      // Keeps the text before the colon, so the example gives "--fps needs a value; see plinket
      // --help". Mismatches of another kind keep CLI11's wording.
      throw UsageError(what.substr(0, colon) + " needs a value; see plinket --help");
    }
    throw UsageError(what);
  } catch (const CLI::ParseError& error) {
    throw UsageError(error.what());
  }
}

// The help of the innermost command named ("farm slurm --help" is slurm's).
std::string HelpOfCommandNamed(CLI::App& app) {
  CLI::App* asked = &app;
  // Called without a filter, get_subcommands gives the commands that were parsed, not all those
  // declared, so this follows what was typed: the program, then farm, then slurm.
  while (!asked->get_subcommands().empty()) {
    asked = asked->get_subcommands().front();
  }
  return asked->help();
}

// The command the line names, down to the farm's; null when it names none, with the help to
// print instead (the program's or the farm's). Throws UsageError for an unknown one.
CLI::App* ChosenCommand(CLI::App& app, const Commands& commands, std::string& help) {
  // Works in two levels: first the program's command, then, for farm only, the one below it. The
  // farm itself is never returned, so callers need no case for it.
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  if (chosen.empty()) {
    const std::vector<std::string> extras = app.remaining();
    if (extras.empty()) {
      help = app.help();
      return nullptr;
    }
    const std::string& typed = extras.front();
    if (typed.size() > 1 && typed[0] == '-') {
      // An option stands where a command should. No command is known, so no takers are passed, and
      // "--help" is the only name offered as a near match.
      UnexpectedArgument(typed, {"--help"});
    }
    const std::vector<std::string> command_names = {"render", "bench", "params", "about", "farm"};
    throw UsageError("unknown command \"" + typed + "\"" + DidYouMean(typed, command_names) +
                     "; the commands are render, bench, params, about and farm");
  }
  // The other commands have none beneath them, so the search ends here.
  if (chosen.front() != commands.farm) {
    return chosen.front();
  }
  const std::vector<CLI::App*> farms = commands.farm->get_subcommands();
  if (farms.empty()) {
    // Words after "farm" that name none of its commands are leftovers of the farm, not of the
    // program, so they have to be asked of it.
    const std::vector<std::string> extras = commands.farm->remaining();
    if (extras.empty()) {
      help = commands.farm->help();
      return nullptr;
    }
    throw UsageError("unknown farm \"" + extras.front() + "\"" +
                     DidYouMean(extras.front(), {"slurm", "status", "resume"}) +
                     "; the farm commands are slurm, status and resume");
  }
  return farms.front();
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  Builder builder;
  bool version = false;
  const Commands commands = DeclareCommands(builder, version);
  // Has to come after the declarations, which fill value_options, and before the parse, where
  // CLI11 would already have taken the following word as the value. An empty joined value is thus
  // a fault even when --help is on the same line.
  CheckJoinedValues(builder.value_options, argc, argv);
  CommandLine line;
  // Help, like the version below, returns before the command and the values are checked, so
  // "plinket nosuch --help" shows the program's help instead of a fault.
  if (!Parse(builder.app, argc, argv)) {
    line.command = Command::kHelp;
    line.help = HelpOfCommandNamed(builder.app);
    return line;
  }
  if (version) {
    line.command = Command::kVersion;
    return line;
  }
  CLI::App* command = ChosenCommand(builder.app, commands, line.help);
  // ChosenCommand has already put the right text into line.help; only the kind of answer is left
  // to set.
  if (command == nullptr) {
    line.command = Command::kHelp;
    return line;
  }
  if (command == commands.slurm) {
    // The parsed app does not say where in argv a word stood, so the command's name is looked for
    // again, starting after the program's. The words behind it are the ones RenderArguments
    // filters.
    int first = 1;
    while (first < argc && std::string(argv[first]) != "slurm") {
      ++first;
    }
    builder.options.render_arguments = builder.RenderArguments(argc, argv, first + 1);
  }
  // An option taken as another's value leaves that option's own value over as a stray
  // argument; the value is the cause, so it is named first.
  CheckValues(builder.values);
  std::vector<std::string> extras = command->remaining();
  if (command == commands.params && !extras.empty() && extras.front() == "--") {
    // A host's line that starts with an option, as melt's does, comes after "--".
    builder.options.words.insert(builder.options.words.end(), extras.begin() + 1, extras.end());
    // These words have been used, so they must not be reported as unexpected below.
    extras.clear();
  }
  if (!extras.empty()) {
    // Only the first leftover is reported; a later one is often just the value of the option that
    // was not recognised.
    UnexpectedArgument(extras.front(), builder.option_names, FullName(command), builder.takers);
  }
  line.options = builder.options;
  // Made from argv and not from the parsed options, so it keeps the user's order and spelling.
  line.options.command_line = PixelCommandLine(argc, argv);
  // The last arm is reached by about alone, since a farm without a command has returned already. A
  // new command needs an arm of its own, or it would be run as kAbout.
  line.command = command == commands.render   ? Command::kRender
                 : command == commands.bench  ? Command::kBench
                 : command == commands.params ? Command::kParams
                 : command == commands.slurm  ? Command::kFarmSlurm
                 : command == commands.status ? Command::kFarmStatus
                 : command == commands.resume ? Command::kFarmResume
                                              : Command::kAbout;
  return line;
}

}  // namespace plinket
