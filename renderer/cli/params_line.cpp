/*
 * Produces the text of plinket params for --for and --explain, two directions of one translation
 * between --set units and a host's control line. ParamsLine refuses options that conflict, builds
 * the filter's controls from the declared parameters and reads the optional frame size; both
 * directions then use these. Explain turns a host's line into an aligned table, and the other
 * branch turns settings into a line.
 */
#include "renderer/cli/params_line.h"

#include <algorithm>
#include <stdexcept>

#include "frei0r/controls.h"
#include "renderer/base/run_failure.h"
#include "renderer/cli/frei0r_units.h"
#include "renderer/cli/host_line.h"

namespace plinket {

namespace {

std::string Explain(FilterHost host, const std::vector<plinket_frei0r::Control>& controls,
                    const std::vector<std::string>& words, const std::optional<FrameSize>& size) {
  const HostLine line = ReadHostLine(host, controls, words);
  std::size_t width = 0;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // Only controls the line sets count towards the width, so a long name that is not printed does
    // not widen the table.
    width = line.values[i] ? std::max(width, controls[i].name.size()) : width;
  }
  std::string out;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (line.values[i]) {
      // width is at least the length of each name printed here, so the subtraction cannot wrap:
      // with a width of 8, a name of 4 gets 6 spaces.
      out += "  " + controls[i].name + std::string(width - controls[i].name.size() + 2, ' ') +
             RealUnits(controls, line.values, i, size) + "\n";
    }
  }
  out = (out.empty() ? "The " + HostName(host) + " line sets none of the filter's controls.\n"
                     : "The " + HostName(host) +
                           " line sets, in the units of plinket render --set (the rest keep "
                           "their defaults):\n" +
                           out);
  for (const std::string& note : line.notes) {
    out += note + "\n";
  }
  return out + HostReach(host, controls) + "\n";
}

}  // namespace

// Must hold before ParamsLine is called, which reads host_for unchecked once explain is absent.
bool WantsParamsLine(const RawOptions& options) {
  return options.host_for || options.explain;
}

std::string ParamsLine(const RawOptions& options, const std::vector<PF_ParamDef>& defs,
                       const ParamCatalog& catalog) {
  if (options.host_for && options.explain) {
    throw UsageError("--for writes a line and --explain reads one: give one of them");
  }
  if (options.json) {
    throw UsageError("--json lists the controls; it does not go with --for or --explain");
  }
  std::vector<plinket_frei0r::Control> controls;
  try {
    controls = plinket_frei0r::MakeControls(defs);
  } catch (const std::runtime_error& error) {
    throw RunError(error.what());
  }
  const std::optional<FrameSize> size =
      options.frame_size ? std::optional(ParseFrameSize(*options.frame_size, "--size"))
                         : std::nullopt;
  if (options.explain) {
    const FilterHost host = ParseFilterHost(*options.explain, "--explain");
    // options.words holds the host's line here, but the settings to translate under --for.
    if (options.words.empty()) {
      throw UsageError(
          "--explain needs the host's line, e.g. plinket params --explain ffmpeg "
          "'frei0r=filter_name=plinket:filter_params=0.6'");
    }
    return Explain(host, controls, options.words, size);
  }
  const FilterHost host = ParseFilterHost(*options.host_for, "--for");
  return WriteHostLine(host, controls, ValuesFromSettings(controls, catalog, options.words, size)) +
         "\n";
}

}  // namespace plinket
