// The unit of the time each host hands to f0r_update, told from the code that calls: the
// stand-in libraries of fixtures/ are loaded and their own addresses asked about. ffmpeg itself,
// renamed and with its filter library under another name, is in hosts.sh.
#include "frei0r/host_time_unit.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace plinket_frei0r {
namespace {

// An address inside this test program.
int ProgramCode() {
  return 1;
}

// An address inside the library at path, at its exported function name; the library stays
// loaded for the rest of the run.
const void* CodeOf(const char* path, const char* name) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << path << ": " << dlerror();
  return library == nullptr ? nullptr : dlsym(library, name);
}

TEST(Frei0rHostTimeUnit, MillisecondsOnlyFromCodeThatHoldsLibavfilterItself) {
  struct Case {
    const char* what;
    const void* caller;
    double seconds_per_unit;
  };
  const Case cases[] = {
      {"a library defining libavfilter's functions, named video_engine",
       CodeOf(PLINKET_ENGINE_FIXTURE, "avfilter_version"), 0.001},
      {"a library that links that one, as a host's media module may",
       CodeOf(PLINKET_ENGINE_USER_FIXTURE, "EngineUserCode"), 1},
      {"a program that holds no libavfilter", reinterpret_cast<const void*>(&ProgramCode), 1},
      {"the C library", dlsym(RTLD_DEFAULT, "strlen"), 1},
      {"no address", nullptr, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SecondsPerHostUnit(c.caller), c.seconds_per_unit) << c.what;
  }
}

// A program linked with libavfilter whole may export none of it: ffmpeg's own tools, however a
// build or a package renamed them, are known by name; other programs are not.
TEST(Frei0rHostTimeUnit, FfmpegsToolsByNameUnderAnySuffix) {
  for (const std::string name : {"ffmpeg", "/opt/ffmpeg/bin/ffmpeg", "ffmpeg_g", "ffmpeg-7.1",
                                 "/usr/local/bin/ffmpeg.real", "ffplay", "ffprobe_g"}) {
    EXPECT_TRUE(IsFfmpegProgramName(name)) << name;
  }
  for (const std::string name : {"", "melt", "gst-launch-1.0", "ffmpegthumbnailer",
                                 "/usr/bin/ffplayer", "kdenlive", "/opt/ffmpeg/bin/"}) {
    EXPECT_FALSE(IsFfmpegProgramName(name)) << name;
  }
}

}  // namespace
}  // namespace plinket_frei0r
