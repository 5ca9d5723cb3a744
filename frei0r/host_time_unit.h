// The unit of the time a frei0r host hands to f0r_update. frei0r says seconds, and GStreamer and
// MLT keep to it; ffmpeg's frei0r filter, part of libavfilter, hands milliseconds (it multiplies
// the frame's seconds by 1000). The module tells that filter by the code it is called from:
// code of an object that holds libavfilter itself, whatever the object's file is called. The
// "Time Unit" control overrides the guess.
#pragma once

#include <string_view>

namespace plinket_frei0r {

// The factor that turns the host's time into seconds for a caller at this code address: 1/1000
// when the library or program holding that code defines libavfilter's own functions (libavfilter
// under any name, a program or library linked with it whole that exports them), or is a
// program named as ffmpeg's tools are (which may hold libavfilter without exporting it); 1
// elsewhere, also in a program that merely loads libavfilter beside the caller.
double SecondsPerHostUnit(const void* caller);

// Whether a program of this file name is one of ffmpeg's tools: ffmpeg, ffplay or ffprobe, alone
// or followed by anything after a character other than a letter or digit (ffmpeg_g, ffmpeg-7.1,
// ffmpeg.real).
bool IsFfmpegProgramName(std::string_view program_file);

}  // namespace plinket_frei0r
