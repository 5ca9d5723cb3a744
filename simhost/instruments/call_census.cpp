/*
 * Counts the host's service calls and the effect's sqrt, sin, cos and pow calls, and keeps the
 * arguments of the first samples and maths calls. Start claims the process-wide pointer, puts
 * counting wrappers into the host's ANSI block and attaches the census as an observer. Served and
 * RecordMaths then fill the tallies under one mutex, until Stop undoes these steps.
 */
#include "simhost/instruments/call_census.h"

#include <math.h>

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace simhost {
namespace {

// The values index both kFunctionNames and maths_, so the two lists must keep the same order.
enum Function { kSqrt, kSin, kCos, kPow };
constexpr const char* kFunctionNames[4] = {"sqrt", "sin", "cos", "pow"};

// The census counting now: the wrappers in the host's ANSI block are plain functions, so they
// find it here.
std::atomic<CallCensus*> counting{nullptr};

PF_FpLong CountedSqrt(PF_FpLong v) {
  counting.load(std::memory_order_acquire)->RecordMaths(kSqrt, v, 0);
  return std::sqrt(v);
}
PF_FpLong CountedSin(PF_FpLong v) {
  counting.load(std::memory_order_acquire)->RecordMaths(kSin, v, 0);
  return ::sin(v);
}
PF_FpLong CountedCos(PF_FpLong v) {
  counting.load(std::memory_order_acquire)->RecordMaths(kCos, v, 0);
  return ::cos(v);
}
PF_FpLong CountedPow(PF_FpLong base, PF_FpLong exponent) {
  counting.load(std::memory_order_acquire)->RecordMaths(kPow, base, exponent);
  return ::pow(base, exponent);
}

bool IsSampler(std::string_view service) {
  return service.find("_sample") != std::string_view::npos;
}

}  // namespace

void CallCensus::Start(Host& host) {
  CallCensus* none = nullptr;
  // Succeeds only from null, so a second Start throws before it touches the host. The pointer is
  // set ahead of the wrappers, which use it without a null check.
  if (!counting.compare_exchange_strong(none, this, std::memory_order_acq_rel)) {
    throw std::logic_error("another census is counting the host's calls");
  }
  host_ = &host;
  PF_ANSICallbacks& ansi = host.utils()->ansi;
  saved_ = ansi;
  ansi.sqrt = &CountedSqrt;
  ansi.sin = &CountedSin;
  ansi.cos = &CountedCos;
  ansi.pow = &CountedPow;
  host.observers().Attach(*this);
}

void CallCensus::Stop() {
  // Makes Stop harmless when repeated or never started, which the destructor relies on.
  if (host_ == nullptr) {
    return;
  }
  host_->observers().Detach(*this);
  host_->utils()->ansi = saved_;
  host_ = nullptr;
  // Cleared last, after the original functions are back in the block.
  counting.store(nullptr, std::memory_order_release);
}

CallCensus::~CallCensus() {
  Stop();
}

void CallCensus::Served(const ServedCall& call) {
  std::lock_guard lock(mutex_);
  ++services_[std::string(call.service)];
  if (!IsSampler(call.service) || call.ints.size() < 2) {
    return;
  }
  Samples& samples = samples_[std::string(call.service)];
  ++samples.calls;
  // Each kept sample takes four values, so size / 4 is the number kept; two integers 5 and 7 are
  // stored as 5, 7, 0, 0. Past the limit, calls are still counted.
  if (samples.arguments.size() / 4 < kMostKept) {
    const bool area = call.ints.size() >= 4;
    samples.arguments.insert(
        samples.arguments.end(),
        {static_cast<PF_Fixed>(call.ints[0]), static_cast<PF_Fixed>(call.ints[1]),
         area ? static_cast<PF_Fixed>(call.ints[2]) : 0,
         area ? static_cast<PF_Fixed>(call.ints[3]) : 0});
  }
}

void CallCensus::RecordMaths(int function, double a, double b) {
  std::lock_guard lock(mutex_);
  Maths& maths = maths_[function];
  ++maths.calls;
  // A pow call stores two values and the others one, so six stored pow values mean three kept
  // calls.
  const std::size_t per_call = function == kPow ? 2 : 1;
  if (maths.arguments.size() / per_call < kMostKept) {
    maths.arguments.push_back(a);
    if (function == kPow) {
      maths.arguments.push_back(b);
    }
  }
}

std::map<std::string, std::int64_t> CallCensus::Counts() const {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::int64_t> counts = services_;
  for (int f = 0; f < 4; ++f) {
    // A maths function that was not called gets no entry, rather than a zero.
    if (maths_[f].calls > 0) {
      counts[kFunctionNames[f]] = maths_[f].calls;
    }
  }
  return counts;
}

const CallCensus::Maths& CallCensus::MathsOf(const std::string& function) const {
  for (int f = 0; f < 4; ++f) {
    if (function == kFunctionNames[f]) {
      return maths_[f];
    }
  }
  throw std::invalid_argument("the census counts no maths function " + function);
}

}  // namespace simhost
