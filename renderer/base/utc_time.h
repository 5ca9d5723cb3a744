// Wall-clock times as the records of a farm's log give them: ISO 8601 in UTC to the
// millisecond, "2024-05-01T10:11:12.345Z", so the tasks of one job on machines in other time
// zones read alike and sort as text.
#pragma once

#include <chrono>
#include <string>

namespace plinket {

std::string UtcTimeText(std::chrono::system_clock::time_point time);

}  // namespace plinket
