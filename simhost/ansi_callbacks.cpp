/*
 * Builds a table of C maths and string functions in which each entry forwards to the standard
 * library. The maths entries are lambdas without captures, which convert to plain function
 * pointers; sprintf and strcpy go through the two named functions above MakeAnsiCallbacks.
 */
#include "simhost/ansi_callbacks.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace simhost {
namespace {

int Sprintf(A_char* buffer, const A_char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // A variadic function cannot hand its "..." on directly, so the arguments travel as a va_list.
  // The result excludes the terminating null and is negative on failure.
  const int written = std::vsprintf(buffer, format, arguments);
  va_end(arguments);
  return written;
}

A_char* Strcpy(A_char* dest, const A_char* src) {
  return std::strcpy(dest, src);
}

}  // namespace

PF_ANSICallbacks MakeAnsiCallbacks() {
  // The braces zero the table, so an entry not assigned below is null.
  PF_ANSICallbacks ansi{};
  ansi.atan = [](PF_FpLong v) { return std::atan(v); };
  ansi.atan2 = [](PF_FpLong y, PF_FpLong x) { return std::atan2(y, x); };
  ansi.ceil = [](PF_FpLong v) { return std::ceil(v); };
  ansi.cos = [](PF_FpLong v) { return std::cos(v); };
  ansi.exp = [](PF_FpLong v) { return std::exp(v); };
  ansi.fabs = [](PF_FpLong v) { return std::fabs(v); };
  ansi.floor = [](PF_FpLong v) { return std::floor(v); };
  ansi.fmod = [](PF_FpLong x, PF_FpLong y) { return std::fmod(x, y); };
  ansi.hypot = [](PF_FpLong x, PF_FpLong y) { return std::hypot(x, y); };
  ansi.log = [](PF_FpLong v) { return std::log(v); };
  ansi.log10 = [](PF_FpLong v) { return std::log10(v); };
  ansi.pow = [](PF_FpLong x, PF_FpLong y) { return std::pow(x, y); };
  ansi.sin = [](PF_FpLong v) { return std::sin(v); };
  ansi.sqrt = [](PF_FpLong v) { return std::sqrt(v); };
  ansi.tan = [](PF_FpLong v) { return std::tan(v); };
  ansi.sprintf = &Sprintf;
  ansi.strcpy = &Strcpy;
  ansi.asin = [](PF_FpLong v) { return std::asin(v); };
  ansi.acos = [](PF_FpLong v) { return std::acos(v); };
  return ansi;
}

}  // namespace simhost
