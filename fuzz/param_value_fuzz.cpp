// The control-value readers on arbitrary text, against the effect's own controls as its
// parameter set-up declares them: one argument per line, "S" then the text of a --set or "K"
// then the text of a --key (numbers, popup choices, colours, points and keyframe lists, at
// seconds or frame numbers). Either every argument is read into a value inside its control's
// range, or the run is refused with one UsageError.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "entry/main_entry.h"
#include "fuzz/input_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/cli/param_catalog.h"
#include "renderer/cli/param_settings.h"
#include "renderer/cli/param_value.h"
#include "simhost/run/host.h"

namespace {

plinket::ParamCatalog EffectCatalog() {
  simhost::Host host(&MainEntry);
  host.settings().layer_width = 640;
  host.settings().layer_height = 360;
  if (host.Run(PF_Cmd_GLOBAL_SETUP) != PF_Err_NONE ||
      host.Run(PF_Cmd_PARAMS_SETUP) != PF_Err_NONE) {
    std::fprintf(stderr, "the effect's set-up failed\n");
    std::abort();
  }
  std::vector<PF_ParamDef> defs(1);
  defs[0].param_type = PF_Param_LAYER;
  for (PF_ParamIndex index = 1; index <= host.params().Count(); ++index) {
    defs.push_back(host.params().Declared(index).value_or(PF_ParamDef{}));
  }
  return plinket::ParamCatalog(defs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const plinket::ParamCatalog catalog = EffectCatalog();
  const std::string text = plinket_fuzz::AsText(data, size);
  try {
    (void)plinket::ParseColor(text, "--set");
  } catch (const plinket::UsageError&) {
  }
  std::vector<std::string> sets;
  std::vector<std::string> keys;
  for (const std::string& line : plinket_fuzz::Lines(text)) {
    if (!line.empty()) {
      (line[0] == 'K' ? keys : sets).push_back(line.substr(1));
    }
  }
  // A rate whose frames fall between whole seconds, so keyframes at frame numbers and at
  // seconds meet on one clock.
  const plinket::FrameRate rate{30000, 1001};
  try {
    const std::vector<plinket::ParamSetting> settings =
        plinket::ParseParamSettings(catalog, sets, keys, rate);
    (void)plinket::KeyframeWarnings(settings, plinket::FrameRange::Between(0, 89), rate);
  } catch (const plinket::UsageError&) {
  }
  return 0;
}
