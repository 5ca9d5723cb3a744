/*
 * Keeps one call pointer per thread; each scope saves the previous one and restores it, so scopes
 * nest.
 */
#include "simhost/core/current_call.h"

namespace simhost {
namespace {
thread_local Call* current_call = nullptr;
}  // namespace

Call* CurrentCall() {
  return current_call;
}

CurrentCallScope::CurrentCallScope(Call* call) : previous_(current_call) {
  current_call = call;
}
CurrentCallScope::~CurrentCallScope() {
  current_call = previous_;
}

}  // namespace simhost
