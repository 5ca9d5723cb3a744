// A bare PF_InData (and the maths record of the stages) whose ANSI block is the standard library's,
// for unit tests of arithmetic that needs no other host service.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/host_maths.h"
#include "host_calls/call_records.h"
#include "hostapi/pf_callbacks.h"

namespace testing_support {

struct StdInData {
  PF_UtilCallbacks utils{};
  PF_InData in_data{};

  StdInData() {
    utils.ansi.sqrt = [](double v) { return std::sqrt(v); };
    utils.ansi.sin = [](double v) { return std::sin(v); };
    utils.ansi.cos = [](double v) { return std::cos(v); };
    utils.ansi.pow = [](double x, double y) { return std::pow(x, y); };
    utils.ansi.sprintf = &std::sprintf;
    utils.ansi.strcpy = &std::strcpy;
    in_data.utils = &utils;
    in_data.downsample_x = {1, 1};
    in_data.downsample_y = {1, 1};
    in_data.pixel_aspect_ratio = {1, 1};
  }
  StdInData(const StdInData&) = delete;
  StdInData& operator=(const StdInData&) = delete;

  PF_InData* get() { return &in_data; }
  // The maths functions as the stages take them, with whatever the test put into the block.
  HostMaths maths() const { return MathsOf(utils.ansi); }
};

}  // namespace testing_support
