/*
 * Answers questions about the effect module without rendering: each command opens a session on the
 * module named in the options, or on the default one, and prints what the session reports.
 */
#include <cstdio>

#include "renderer/about_listing.h"
#include "renderer/commands.h"
#include "renderer/effect_session.h"
#include "renderer/params_listing.h"
#include "renderer/test_card.h"

namespace plinket {

int RunParams(const RawOptions& options) {
  EffectSession session(options.module.value_or(DefaultModulePath()));
  // No image is read here, so the test card's size stands in as the layer size.
  const ParamCatalog catalog = session.SetUpParams(kTestCardWidth, kTestCardHeight);
  std::printf("Controls of %s (%s):\n\n%s", session.module().pipl().name.c_str(),
              session.module().path().c_str(), ListParams(catalog).c_str());
  return 0;
}

int RunAbout(const RawOptions& options) {
  EffectSession session(options.module.value_or(DefaultModulePath()));
  std::fputs(
      DescribeModule(session.module().pipl(), session.module().path(), session.About()).c_str(),
      stdout);
  return 0;
}

}  // namespace plinket
