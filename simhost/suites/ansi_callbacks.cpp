#include "simhost/suites/ansi_callbacks.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <math.h>

namespace simhost {
namespace {

int Sprintf(A_char* buffer, const A_char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsprintf(buffer, format, arguments);
  va_end(arguments);
  return written;
}

A_char* Strcpy(A_char* dest, const A_char* src) {
  return std::strcpy(dest, src);
}

}  // namespace

PF_ANSICallbacks MakeAnsiCallbacks() {
  using Unary = PF_FpLong (*)(PF_FpLong);
  using Binary = PF_FpLong (*)(PF_FpLong, PF_FpLong);
  PF_ANSICallbacks ansi{};
  // The C library's own functions, so that the effect's call (a sine per pixel inside a ring's
  // front, a power per sloped pixel) goes straight to them rather than through a wrapper and the
  // linkage table. Those the compiler makes one instruction of stay as they are.
  ansi.atan = static_cast<Unary>(&::atan);
  ansi.atan2 = static_cast<Binary>(&::atan2);
  ansi.ceil = [](PF_FpLong v) { return std::ceil(v); };
  ansi.cos = static_cast<Unary>(&::cos);
  ansi.exp = static_cast<Unary>(&::exp);
  ansi.fabs = [](PF_FpLong v) { return std::fabs(v); };
  ansi.floor = [](PF_FpLong v) { return std::floor(v); };
  ansi.fmod = static_cast<Binary>(&::fmod);
  ansi.hypot = static_cast<Binary>(&::hypot);
  ansi.log = static_cast<Unary>(&::log);
  ansi.log10 = static_cast<Unary>(&::log10);
  ansi.pow = static_cast<Binary>(&::pow);
  ansi.sin = static_cast<Unary>(&::sin);
  ansi.sqrt = [](PF_FpLong v) { return std::sqrt(v); };
  ansi.tan = static_cast<Unary>(&::tan);
  ansi.sprintf = &Sprintf;
  ansi.strcpy = &Strcpy;
  ansi.asin = static_cast<Unary>(&::asin);
  ansi.acos = static_cast<Unary>(&::acos);
  return ansi;
}

}  // namespace simhost
