// The unit of the time a frei0r host hands to f0r_update. frei0r says seconds, and GStreamer and
// MLT keep to it; ffmpeg's frei0r filter hands milliseconds (it multiplies the frame's seconds
// by 1000). The module tells ffmpeg's filter by the library the call comes from.
#pragma once

#include <string_view>

namespace plinket_frei0r {

// The factor that turns the host's time into seconds for a caller at this code address: 1/1000
// inside libavfilter (or a program linked statically with it, named ffmpeg), 1 elsewhere.
double SecondsPerHostUnit(const void* caller);

// The same decision from the file name of the caller's library or program.
double SecondsPerHostUnitOf(std::string_view object_file);

}  // namespace plinket_frei0r
