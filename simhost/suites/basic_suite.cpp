/*
 * Hands the host's function tables to the effect by name and version and keeps count of what is
 * held. An acquisition finds the call running on the current thread, asks the observers and the
 * registry for the table, then notes the key on that call; a release is judged against the same
 * note, so both must use the same name and version. The remaining functions are string and heap
 * helpers that touch no call.
 */
#include "simhost/suites/basic_suite.h"

#include <cstdlib>
#include <cstring>

#include "hostapi/rain_passes_suite.h"
#include "simhost/core/call_host.h"
#include "simhost/core/current_call.h"
#include "simhost/core/service_guard.h"

namespace simhost {
namespace {

SPErr AcquireSuite(const char* name, int32_t version, const void** suite) {
  return Guarded([&]() -> PF_Err {
    // Cleared before the first refusal, so an effect that ignores the error finds null rather than
    // a stale pointer.
    if (suite != nullptr) {
      *suite = nullptr;
    }
    Call* call = CurrentCall();
    if (call == nullptr) {
      return kSPSuiteNotFoundError;
    }
    CallHost& host = call->host();
    const SuiteKey key{name != nullptr ? name : "", version};
    return Serve(
        *call, "AcquireSuite",
        [&] {
          return ServiceArgs{key.name, {version}};
        },
        [&]() -> PF_Err {
          if (name == nullptr || suite == nullptr) {
            return PF_Err_BAD_CALLBACK_PARAM;
          }
          // The rain passes are offered only to the renders asked for them.
          const bool withheld = call->rain_passes == nullptr && key.name == kPlinketRainPassesSuite;
          const void* table =
              host.observers().HidesSuite(key) || withheld ? nullptr : host.suites().Find(key);
          if (table == nullptr) {
            return kSPSuiteNotFoundError;
          }
          *suite = table;
          // The table is handed out and noted as held before the observers are asked for an error.
          // An acquisition answered with such an error therefore still counts, and its release is
          // accepted.
          call->NoteSuiteAcquired(key);
          host.observers().SuiteAcquired(key);
          return host.observers().SuiteError(key).value_or(PF_Err_NONE);
        });
  });
}

SPErr ReleaseSuite(const char* name, int32_t version) {
  return Guarded([&]() -> PF_Err {
    Call* call = CurrentCall();
    if (call == nullptr) {
      return kSPSuiteNotFoundError;
    }
    Observers& observers = call->host().observers();
    const SuiteKey key{name != nullptr ? name : "", version};
    return ServeGiveBack(
        *call, "ReleaseSuite",
        [&] {
          return ServiceArgs{key.name, {version}};
        },
        [&]() -> PF_Err {
          // The second release and the release without an acquisition return the same error; just
          // the reported violation tells them apart.
          switch (call->NoteSuiteReleased(key)) {
            case Call::Release::kHeld:
              observers.SuiteReleased(key);
              return PF_Err_NONE;
            case Call::Release::kAlreadyReleased:
              observers.Violation("double release of suite " + key.Text());
              return kSPSuiteNotFoundError;
            case Call::Release::kNeverAcquired:
              break;
          }
          observers.Violation("release of suite " + key.Text() + ", never acquired");
          return kSPSuiteNotFoundError;
        });
  });
}

A_Boolean IsEqual(const char* token1, const char* token2) {
  return token1 != nullptr && token2 != nullptr && std::strcmp(token1, token2) == 0;
}

SPErr AllocateBlock(size_t size, void** block) {
  *block = std::malloc(size);
  return *block != nullptr ? kSPNoError : PF_Err_OUT_OF_MEMORY;
}

SPErr FreeBlock(void* block) {
  std::free(block);
  return kSPNoError;
}

SPErr ReallocateBlock(void* block, size_t new_size, void** new_block) {
  *new_block = std::realloc(block, new_size);
  // When realloc fails the old block stays allocated, so the caller still owns it and has to free
  // it.
  return *new_block != nullptr ? kSPNoError : PF_Err_OUT_OF_MEMORY;
}

SPErr Undefined() {
  return kSPSuiteNotFoundError;
}

}  // namespace

SPBasicSuite MakeBasicSuite() {
  return SPBasicSuite{&AcquireSuite, &ReleaseSuite,    &IsEqual,  &AllocateBlock,
                      &FreeBlock,    &ReallocateBlock, &Undefined};
}

}  // namespace simhost
