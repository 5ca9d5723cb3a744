/*
 * Prints what an effect module tells of itself: its controls, its description or its version. Each
 * command opens a session on the module named in the options, or on the default one, writes to
 * stdout and returns 0; faults leave as exceptions. Only the listing of controls runs the
 * parameter set-up first, because its catalog comes from there.
 */
#include <cstdio>

#include "renderer/base/run_failure.h"

#include "renderer/cli/about_listing.h"
#include "renderer/cli/params_line.h"
#include "renderer/cli/params_listing.h"
#include "renderer/image_io/test_card.h"
#include "renderer/run/commands.h"
#include "renderer/run/effect_session.h"

namespace plinket {

int RunParams(const RawOptions& options) {
  EffectSession session(options.module.value_or(DefaultModulePath()));
  const ParamCatalog catalog = session.SetUpParams(kTestCardWidth, kTestCardHeight);
  // Has to come before the check below, which refuses a size or words that are meant for this
  // branch.
  if (WantsParamsLine(options)) {
    std::vector<PF_ParamDef> defs;
    // Runs from 1 to Count() inclusive. An index with no declaration still adds an empty
    // definition, so defs[i] stays the control of index i + 1.
    for (PF_ParamIndex index = 1; index <= session.host().params().Count(); ++index) {
      defs.push_back(session.host().params().Declared(index).value_or(PF_ParamDef{}));
    }
    std::fputs(ParamsLine(options, defs, catalog).c_str(), stdout);
    return 0;
  }
  if (options.frame_size || !options.words.empty()) {
    throw UsageError(std::string(options.frame_size ? "--size" : "a control or line") +
                     " goes with --for or --explain; plinket params alone lists the controls");
  }
  if (options.json) {
    const nlohmann::json listing = {{"module", session.module().path()},
                                    {"effect", session.module().pipl().name},
                                    {"controls", ListParamsJson(catalog)}};
    std::printf("%s\n", listing.dump(2).c_str());
    return 0;
  }
  std::printf("Controls of %s (%s):\n\n%s", session.module().pipl().name.c_str(),
              session.module().path().c_str(), ListParams(catalog).c_str());
  return 0;
}

int RunAbout(const RawOptions& options) {
  EffectSession session(options.module.value_or(DefaultModulePath()));
  if (options.json) {
    std::printf("%s\n", DescribeModuleJson(session.module().pipl(), session.module().path(),
                                           session.About())
                            .dump(2)
                            .c_str());
    return 0;
  }
  std::fputs(
      DescribeModule(session.module().pipl(), session.module().path(), session.About()).c_str(),
      stdout);
  return 0;
}

int RunVersion(const RawOptions& options) {
  EffectSession session(options.module.value_or(DefaultModulePath()));
  std::printf("plinket %s (module %s)\n", ModuleVersionText(session.module().pipl()).c_str(),
              session.module().path().c_str());
  return 0;
}

}  // namespace plinket
