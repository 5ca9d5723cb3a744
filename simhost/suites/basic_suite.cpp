#include "simhost/suites/basic_suite.h"

#include <cstdlib>
#include <cstring>

#include "simhost/core/current_call.h"
#include "simhost/core/service_guard.h"
#include "simhost/run/host.h"

namespace simhost {
namespace {

SPErr AcquireSuite(const char* name, int32_t version, const void** suite) {
  return Guarded([&]() -> PF_Err {
    if (suite != nullptr) {
      *suite = nullptr;
    }
    Call* call = CurrentCall();
    if (call == nullptr) {
      return kSPSuiteNotFoundError;
    }
    Host& host = call->host();
    const SuiteKey key{name != nullptr ? name : "", version};
    return host.Serve(call, "AcquireSuite", key.name, {version}, [&]() -> PF_Err {
      if (name == nullptr || suite == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      const void* table = host.faults().IsAbsent(key) ? nullptr : host.suites().Find(key);
      if (table == nullptr) {
        return kSPSuiteNotFoundError;
      }
      *suite = table;
      call->NoteSuiteAcquired(key);
      host.ledger().SuiteAcquired(key);
      return host.faults().SuiteError(key).value_or(PF_Err_NONE);
    });
  });
}

SPErr ReleaseSuite(const char* name, int32_t version) {
  return Guarded([&]() -> PF_Err {
    Call* call = CurrentCall();
    if (call == nullptr) {
      return kSPSuiteNotFoundError;
    }
    Host& host = call->host();
    const SuiteKey key{name != nullptr ? name : "", version};
    return host.ServeGiveBack(call, "ReleaseSuite", key.name, {version}, [&]() -> PF_Err {
      switch (call->NoteSuiteReleased(key)) {
        case Call::Release::kHeld:
          host.ledger().SuiteReleased(key);
          return PF_Err_NONE;
        case Call::Release::kAlreadyReleased:
          host.ledger().Violation("double release of suite " + key.Text());
          return kSPSuiteNotFoundError;
        case Call::Release::kNeverAcquired:
          break;
      }
      host.ledger().Violation("release of suite " + key.Text() + ", never acquired");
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
