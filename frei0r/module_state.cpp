/*
 * Runs the effect's global set-up, About and parameter set-up in that order on one temporary host,
 * and gathers the answers into a ModuleState. A failed set-up or a std::exception becomes text in
 * failure, which Instance's constructor later throws.
 */
#include "frei0r/module_state.h"

#include <cstring>
#include <exception>

#include "entry/main_entry.h"
#include "simhost/run/host.h"

namespace plinket_frei0r {

namespace {

// Stops at size, so a message that fills its buffer without a terminator is not read past the end.
std::string Text(const char* chars, std::size_t size) {
  return std::string(chars, strnlen(chars, size));
}

}  // namespace

ModuleState MakeModuleState(PF_MainEntryFunc entry) {
  ModuleState state;
  state.entry = entry;
  try {
    simhost::Host host(entry);
    auto global = host.NewCall(PF_Cmd_GLOBAL_SETUP);
    if (const PF_Err err = host.Run(*global); err != PF_Err_NONE) {
      state.failure = "the effect's global set-up failed with error " + std::to_string(err);
      return state;
    }
    // The host's version word: major in bits 19 and up, minor in bits 15 to 18.
    state.major_version = static_cast<int>((global->out_data.my_version >> 19) & 0xF);
    // For example, the word 589824 (1 << 19 plus 2 << 15) gives major 1, minor 2.
    state.minor_version = static_cast<int>((global->out_data.my_version >> 15) & 0xF);
    auto about = host.NewCall(PF_Cmd_ABOUT);
    // An error here is not fatal: the explanation just stays empty.
    if (host.Run(*about) == PF_Err_NONE) {
      // The About box's lines (broken at carriage returns, blank ones between paragraphs) on
      // one line, as frei0r hosts show an explanation.
      const std::string text = Text(about->out_data.return_msg, sizeof about->out_data.return_msg);
      std::string line;
      // The added '\r' flushes the last line; "A\r\rB" becomes "A - B".
      for (const char c : text + '\r') {
        if (c != '\r' && c != '\n') {
          line += c;
          continue;
        }
        if (!line.empty()) {
          state.explanation += (state.explanation.empty() ? "" : " - ") + line;
          line.clear();
        }
      }
    }
    if (const PF_Err err = host.Run(PF_Cmd_PARAMS_SETUP); err != PF_Err_NONE) {
      state.failure = "the effect's parameter set-up failed with error " + std::to_string(err);
      return state;
    }
    std::vector<PF_ParamDef> defs;
    for (PF_ParamIndex index = 1; index <= host.params().Count(); ++index) {
      // An empty definition fills any gap, so defs[i] stays parameter i + 1.
      defs.push_back(host.params().Declared(index).value_or(PF_ParamDef{}));
    }
    state.controls = MakeControls(defs);
  } catch (const std::exception& error) {
    state.failure = error.what();
    state.controls.clear();
  }
  return state;
}

const ModuleState& TheModule() {
  static const ModuleState state = MakeModuleState(&MainEntry);
  return state;
}

}  // namespace plinket_frei0r
