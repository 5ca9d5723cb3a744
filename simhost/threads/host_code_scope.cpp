/*
 * Keeps a depth counter per thread: host scopes raise and lower it, an effect scope zeroes it and
 * then restores the saved depth.
 */
#include "simhost/threads/host_code_scope.h"

namespace simhost {
namespace {
thread_local int host_depth = 0;
}  // namespace

bool InHostCode() {
  return host_depth > 0;
}

HostCodeScope::HostCodeScope() {
  ++host_depth;
}
HostCodeScope::~HostCodeScope() {
  --host_depth;
}

EffectCodeScope::EffectCodeScope() : saved_depth_(host_depth) {
  host_depth = 0;
}
EffectCodeScope::~EffectCodeScope() {
  host_depth = saved_depth_;
}

}  // namespace simhost
