// A count of the host calls an effect makes, for a benchmark's pass apart from the timed frames:
// every service by name (the samplers' calls for every pixel among them), and the maths functions
// of the ANSI block (square root, sine, cosine, power), which the host otherwise hands out as
// the C library's own and so never sees. While it counts, the host's ANSI block holds wrappers
// that count and keep each call's arguments, and the samplers' positions are kept too, so that
// each kind of call can be timed on its own afterwards with the arguments a frame gave it.
//
// Attaching it slows every call a great deal: it is for a pass whose time is not measured.
// Only one census counts at a time in a program. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hostapi/pf_callbacks.h"
#include "simhost/core/host_observer.h"
#include "simhost/run/host.h"

namespace simhost {

class CallCensus : public HostObserver {
 public:
  // The arguments kept of each kind, at most; beyond that calls are only counted.
  static constexpr std::size_t kMostKept = std::size_t{1} << 23;

  struct Maths {
    std::int64_t calls = 0;
    // One value a call for the unary functions, two (base, exponent) for the power.
    std::vector<double> arguments;
  };
  struct Samples {
    std::int64_t calls = 0;
    // x, y and, for the area sampler, the two radii: four values a call.
    std::vector<PF_Fixed> arguments;
  };

  // Attaches the census to host and puts the counting maths into its ANSI block; Stop takes both
  // back. Throws std::logic_error while another census counts.
  void Start(Host& host);
  void Stop();
  ~CallCensus() override;

  bool WatchesCalls() const override { return true; }
  void Served(const ServedCall& call) override;

  // Calls of every service, maths included ("sqrt", "sin", "cos", "pow").
  std::map<std::string, std::int64_t> Counts() const;
  // The maths calls of one function, and the sampler calls of one service ("subpixel_sample",
  // "area_sample16", ...).
  const Maths& MathsOf(const std::string& function) const;
  const std::map<std::string, Samples>& samples() const { return samples_; }

  // Records a maths call; the wrappers' way in.
  void RecordMaths(int function, double a, double b);

 private:
  mutable std::mutex mutex_;
  Host* host_ = nullptr;
  PF_ANSICallbacks saved_{};
  std::map<std::string, std::int64_t> services_;
  Maths maths_[4];
  std::map<std::string, Samples> samples_;
};

}  // namespace simhost
