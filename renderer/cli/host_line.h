// The frei0r filter's values as each frei0r host takes them on its command line, written and read
// back:
//  - ffmpeg: frei0r=filter_name=plinket:filter_params=V1|V2|..., every control up to the last
//    given in the filter's order (the ones before it at their defaults), escaped for the three
//    levels ffmpeg's filter graphs unescape (the values, the option, the graph), to be placed
//    in -vf as it is;
//  - GStreamer: the element frei0r-filter-plinket with its properties, named as the frei0r
//    plug-in names them (lower case, other characters '-'; colours as -r, -g, -b, positions as
//    -x, -Y); it refuses a number beyond 0..1 and keeps the default;
//  - melt: -attach frei0r.plinket "NAME=VALUE" ..., colours as #rrggbb; melt sets no positions,
//    so a point goes as Light X and Light Y.
// The two last are words for a POSIX shell, quoted where they need it.
#pragma once

#include <string>
#include <vector>

#include "frei0r/controls.h"
#include "renderer/cli/frei0r_units.h"

namespace plinket {

enum class FilterHost { kFfmpeg, kGstreamer, kMelt };

// "ffmpeg", "gstreamer" or "melt"; throws UsageError mentioning `where`.
FilterHost ParseFilterHost(const std::string& text, const std::string& where);
// As users know the program: "ffmpeg", "GStreamer", "melt".
std::string HostName(FilterHost host);

// The host's line; throws UsageError for a value the host cannot carry.
std::string WriteHostLine(FilterHost host, const std::vector<plinket_frei0r::Control>& controls,
                          const Frei0rValues& values);

struct HostLine {
  Frei0rValues values;
  // What the host does with values it does not hand on as written, one line each.
  std::vector<std::string> notes;
};

// A line of the host's, as WriteHostLine writes it or as users write it: one word, split as a
// shell splits it, or the words a shell made of it (ffmpeg's filter is one word, or words
// joined by blanks). Throws UsageError for one the host itself would refuse.
HostLine ReadHostLine(FilterHost host, const std::vector<plinket_frei0r::Control>& controls,
                      const std::vector<std::string>& words);

// What values of the controls the host cannot reach, in a sentence.
std::string HostReach(FilterHost host, const std::vector<plinket_frei0r::Control>& controls);

}  // namespace plinket
