// `plinket params`, `plinket about` and `plinket --version`: what the module itself declares, as
// the host lists it, for people and as JSON for scripts; and the help's typed options.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

// The row of the listing that starts with name (after any indentation).
std::string RowOf(const std::string& listing, const std::string& name) {
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find('\n', start);
    const std::string line = listing.substr(start, end - start);
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, name.size() + 2, name + "  ") == 0) {
      return line;
    }
    start = end == std::string::npos ? listing.size() : end + 1;
  }
  return {};
}

// The listing's own forms, a control of each kind; which controls there are, with their ids and
// ranges, is the parameter set-up's test (tests/params/params_setup_test.cpp). Every control the
// JSON listing names has its row.
TEST(ParamsCommand, ListsEveryControlWithItsRangesDefaultsAndChoices) {
  const ProcessResult run = RunPlinket({"params"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  struct Row {
    const char* name;
    std::vector<const char*> parts;
  };
  // clang-format off
  const Row rows[] = {
      {"Drip Rate", {"slider", "0 to 100", "0 to 5", " 1"}},
      {"Rippling", {"angle", "any", "360 deg"}},
      {"Light", {"group"}},
      {"Using", {"popup", "1 (Effect Light)", "choices: 1 Effect Light | 2 AE Lights", "cannot be animated"}},
      {"Light Color", {"colour", "255,255,255 (#ffffff)"}},
      {"Light Position", {"point", "25%,25% of the layer", "starts disabled"}},
      // At the precision the host shows it (3): the raw 65 / 65536 as 0.001, 983 / 65536 as 0.015.
      {"Roughness", {"slider", "0.001 to 0.5", "0.001 to 0.25", "0.015"}},
  };
  // clang-format on
  for (const Row& row : rows) {
    const std::string line = RowOf(run.out, row.name);
    ASSERT_FALSE(line.empty()) << row.name << " missing from\n" << run.out;
    for (const char* part : row.parts) {
      EXPECT_NE(line.find(part), std::string::npos) << row.name << ": " << part << " in " << line;
    }
  }
  // Controls inside a group are indented under it.
  EXPECT_EQ(RowOf(run.out, "Using").rfind("  Using", 0), 0u);
  EXPECT_EQ(RowOf(run.out, "Drip Rate").rfind("Drip Rate", 0), 0u);

  const ProcessResult json = RunPlinket({"params", "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const nlohmann::json listing = nlohmann::json::parse(json.out);
  for (const nlohmann::json& control : listing.at("controls")) {
    const std::string name = control.at("name");
    EXPECT_FALSE(RowOf(run.out, name).empty()) << name << " missing from\n" << run.out;
  }
}

TEST(ParamsCommand, JsonGivesScriptsTheExactValuesAndThePrecision) {
  const ProcessResult run = RunPlinket({"params", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const nlohmann::json listing = nlohmann::json::parse(run.out);
  const nlohmann::json& controls = listing.at("controls");
  ASSERT_EQ(controls.size(), 20u);  // the 22 added parameters but the two group ends
  const auto control = [&](const std::string& name) {
    for (const nlohmann::json& c : controls) {
      if (c.at("name") == name) {
        return c;
      }
    }
    ADD_FAILURE() << name << " missing";
    return nlohmann::json();
  };
  const nlohmann::json roughness = control("Roughness");
  EXPECT_EQ(roughness.at("range"), (nlohmann::json{65 / 65536.0, 0.5}));
  EXPECT_EQ(roughness.at("slider"), (nlohmann::json{65 / 65536.0, 0.25}));
  EXPECT_EQ(roughness.at("default"), 983 / 65536.0);
  EXPECT_EQ(roughness.at("precision"), 3);
  EXPECT_EQ(roughness.at("group"), "Shading");
  EXPECT_EQ(roughness.at("animatable"), true);
  const nlohmann::json type = control("Light Type");
  EXPECT_EQ(type.at("choices"), (nlohmann::json{"Distant Light", "Point Light"}));
  EXPECT_EQ(type.at("default"), 1);
  EXPECT_EQ(type.at("animatable"), false);
  EXPECT_EQ(control("Light Color").at("default"), (nlohmann::json{255, 255, 255}));
  EXPECT_EQ(control("Light Position").at("starts_disabled"), true);
  EXPECT_EQ(control("Drip Rate").at("group"), nullptr);
}

TEST(AboutCommand, JsonAndVersionShowTheModulesOneVersion) {
  const ProcessResult run = RunPlinket({"about", "--json", "--module", PLINKET_MODULE_PATH});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const nlohmann::json about = nlohmann::json::parse(run.out);
  EXPECT_EQ(about.at("name"), "QX Plinket");
  EXPECT_EQ(about.at("category"), "Simulation");
  EXPECT_EQ(about.at("version"), "1.8.0");
  // The build's own version is read from the module's identity, not stated twice.
  EXPECT_EQ(about.at("version"), PLINKET_PROJECT_VERSION);
  EXPECT_EQ(about.at("stage"), "release");
  EXPECT_EQ(about.at("packed_version"), 0x000C0600);
  EXPECT_EQ(about.at("entry_point"), "MainEntry");
  EXPECT_NE(about.at("about").get<std::string>().find("Simulate raindrops"), std::string::npos);

  const ProcessResult version = RunPlinket({"--version"});
  ASSERT_EQ(version.exit_code, 0) << version.err;
  EXPECT_EQ(version.out.rfind("plinket 1.8.0 release, build 0 (module ", 0), 0u) << version.out;
  EXPECT_EQ(version.err, "");
}

TEST(AboutCommand, ShowsThePropertyListIdentityAndTheAboutText) {
  const ProcessResult run = RunPlinket({"about", "--module", PLINKET_MODULE_PATH});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* part :
       {"Name:        QX Plinket\n", "Category:    Simulation\n", "Match name:  QX Plinket\n",
        "Version:     1.8.0 release, build 0 (0x000C0600)\n", "Entry point: MainEntry\n",
        "Ketterfold 1.8.4\n", "QX Plinket, v1.8  (Wintel x64)\n",
        "\nSimulate raindrops rippling the layer as a surface.\n"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << " in\n" << run.out;
  }
}

TEST(HelpCommand, ListsTheCommandsAndSucceeds) {
  const ProcessResult run = RunPlinket({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  for (const char* command : {"render", "bench", "params", "about", "farm"}) {
    EXPECT_NE(run.out.find(command), std::string::npos) << command;
  }
  const ProcessResult render = RunPlinket({"render", "--help"});
  EXPECT_EQ(render.exit_code, 0);
  EXPECT_NE(render.out.find("--frames-at-once"), std::string::npos) << render.out;
  // Options with a fixed set of values show them as their type.
  for (const char* typed :
       {"--depth {8,16,32}", "--quality {draft,high}", "--resolution {full,half,third,quarter}",
        "--render {smart,classic}", "--frames LIST", "--chunk I/N", "--fps RATE"}) {
    EXPECT_NE(render.out.find(typed), std::string::npos) << typed << " in\n" << render.out;
  }
}

}  // namespace
}  // namespace plinket_testing
