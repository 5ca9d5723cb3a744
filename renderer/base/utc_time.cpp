/*
 * Formats a time point as UTC text from whole seconds, which gmtime_r splits, and a millisecond
 * remainder.
 */
#include "renderer/base/utc_time.h"

#include <cstdio>
#include <ctime>

namespace plinket {

std::string UtcTimeText(std::chrono::system_clock::time_point time) {
  const auto milliseconds =
      std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
  // Integer division truncates towards zero, so times before 1970 are shifted to round down: -1 ms
  // gives second -1 and 999 thousandths.
  const auto seconds = static_cast<std::time_t>(milliseconds >= 0 ? milliseconds / 1000
                                                                  : (milliseconds - 999) / 1000);
  const int thousandths = static_cast<int>(milliseconds - static_cast<long long>(seconds) * 1000);
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                thousandths);
  return text;
}

}  // namespace plinket
