/*
 * Makes the layers, reads back the frames and renders the references that the end-to-end tests
 * compare. Pixel types are known only at run time, so the public functions go through
 * VisitPixelFormat, which calls a generic lambda that picks the right template instance. A typical
 * path is a PatternLayer handed to ReferenceHost::Render, with the returned world then compared by
 * SamePixels to one from ReadFrame. ReferenceHost has to be constructed first, because its
 * constructor loads the module and runs the two setup commands.
 */
#include "renderer/support/e2e_support.h"

#include <OpenImageIO/imageio.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "hostapi/visit_pixel_format.h"
#include "renderer/image_io/image_files.h"
#include "renderer/image_io/image_header.h"
#include "renderer/support/plinket_process.h"
#include "simhost/module/module.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/run/render_call.h"

namespace plinket_testing {

namespace {

// Exact, with no tolerance for float channels either, so a NaN counts as different even from
// itself.
template <typename Pixel>
bool Equal(const Pixel& a, const Pixel& b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

template <typename Pixel>
std::string Describe(const Pixel& p) {
  std::ostringstream text;
  // The unary plus promotes a byte-sized channel to int; without it the stream would print a
  // character instead of a number.
  text << "(a " << +p.alpha << ", r " << +p.red << ", g " << +p.green << ", b " << +p.blue << ")";
  return text.str();
}

// The bounds and the skipped columns and rows are b's, and a is read at the shifted position, so a
// must cover b's area plus the offset: with b 10 wide and offset_x 3, a needs 13 columns. Rows are
// scanned from the top, so the reported difference is the leftmost in the topmost differing row.
// If the skips leave nothing to scan, the result is success.
template <typename Pixel>
::testing::AssertionResult Compare(const simhost::World& a, const simhost::World& b,
                                   int skip_columns, int skip_rows, int offset_x, int offset_y) {
  for (A_long y = skip_rows; y < b.height(); ++y) {
    for (A_long x = skip_columns; x < b.width(); ++x) {
      const Pixel& pa = a.At<Pixel>(x + offset_x, y + offset_y);
      const Pixel& pb = b.At<Pixel>(x, y);
      if (!Equal(pa, pb)) {
        return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y
                                             << "): " << Describe(pa) << " vs " << Describe(pb);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The bounds are a's, so b must be at least as large and of the same pixel type.
template <typename Pixel>
int CountDifferent(const simhost::World& a, const simhost::World& b) {
  int count = 0;
  for (A_long y = 0; y < a.height(); ++y) {
    for (A_long x = 0; x < a.width(); ++x) {
      count += Equal(a.At<Pixel>(x, y), b.At<Pixel>(x, y)) ? 0 : 1;
    }
  }
  return count;
}

}  // namespace

// For x = 2, y = 3 and frame 0 the fractions are red 14/63, green 15/47 and blue 32/96. The frame
// moves red and green only; red repeats every 64 frames and green every 16, so frames 64 apart are
// identical.
simhost::World PatternLayer(int width, int height, plinket::PixelDepth depth, int frame) {
  simhost::World world(width, height, plinket::PixelFormatOf(depth));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Fractions of full that differ for every pixel of a small layer.
      // Taken modulo upwards, so a negative frame number still gives fractions from 0 to 1.
      const double r = (((x * 7 + frame * 13) % 64 + 64) % 64) / 63.0;
      const double g = (((y * 5 + frame * 3) % 48 + 48) % 48) / 47.0;
      const double b = ((x + 10 * y) % 97) / 96.0;
      VisitPixelFormat(
          world.pixel_format(),
          [&](auto facts) {
            using Depth = decltype(facts);
            // An integer channel rounded to the nearest level, a float one as it is.
            const auto channel = [](double fraction) {
              if constexpr (Depth::kBounded) {
                // The cast truncates, so adding 0.5 first rounds to the nearest: with a maximum of
                // 255, 14/63 becomes 57.17 and is stored as 57, while 1.0 still gives exactly 255.
                return static_cast<typename Depth::Channel>(fraction * Depth::kChannelMax + 0.5);
              } else {
                return static_cast<typename Depth::Channel>(fraction);
              }
            };
            world.At<typename Depth::Pixel>(x, y) = {channel(1.0), channel(r), channel(g),
                                                     channel(b)};
          },
          [] {});
    }
  }
  return world;
}

simhost::World ReadFrame(const std::string& path, plinket::PixelDepth depth) {
  return plinket::ToLayerWorld(plinket::ReadImageFile(path), depth);
}

::testing::AssertionResult SamePixels(const simhost::World& a, const simhost::World& b,
                                      int skip_columns, int skip_rows, int offset_x, int offset_y) {
  // Checked first because Compare reads both worlds through the one pixel type chosen from a.
  if (a.pixel_format() != b.pixel_format()) {
    return ::testing::AssertionFailure() << "different pixel formats";
  }
  // With an offset the two worlds may differ in size, so the check applies only without one; the
  // caller then answers for a being large enough.
  if (offset_x == 0 && offset_y == 0 && (a.width() != b.width() || a.height() != b.height())) {
    return ::testing::AssertionFailure() << "sizes " << a.width() << "x" << a.height() << " and "
                                         << b.width() << "x" << b.height();
  }
  return VisitPixelFormat(
      a.pixel_format(),
      [&](auto depth) {
        return Compare<typename decltype(depth)::Pixel>(a, b, skip_columns, skip_rows, offset_x,
                                                        offset_y);
      },
      [] { return ::testing::AssertionFailure() << "a pixel format the host does not know"; });
}

// The pixel type comes from a alone, so b must share its format. If that format is unknown, every
// pixel of a counts as different.
int DifferentPixels(const simhost::World& a, const simhost::World& b) {
  return VisitPixelFormat(
      a.pixel_format(),
      [&](auto depth) { return CountDifferent<typename decltype(depth)::Pixel>(a, b); },
      [&]() -> int { return a.width() * a.height(); });
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void ExpectOnlyWholeFrames(const std::string& folder) {
  for (const std::string& file : ScratchFolder::FilesIn(folder)) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. A failed ASSERT leaves the function, so later files go unchecked, while the EXPECT
    // below lets the loop go on.
    ASSERT_EQ(file.rfind("out/f_", 0), 0u) << "not a frame: " << file;
    auto input = OIIO::ImageInput::open(folder + "/" + file);
    ASSERT_TRUE(input) << file << ": " << OIIO::geterror();
    const OIIO::ImageSpec header = plinket::HeaderOf(*input);
    // One byte per channel is enough at any file depth, because the library converts to UINT8
    // while reading. The values are dropped; only the success of the read matters.
    std::vector<unsigned char> pixels(header.image_pixels() * header.nchannels);
    EXPECT_TRUE(input->read_image(0, 0, 0, header.nchannels, OIIO::TypeDesc::UINT8, pixels.data()))
        << file << " is not whole: " << input->geterror();
  }
}

ReferenceHost::ReferenceHost(int width, int height, plinket::PixelDepth render_depth)
    : module(std::make_unique<simhost::Module>(PLINKET_MODULE_PATH)), depth(render_depth) {
  // The host is built from the module's entry point. It is declared after module, so it is
  // destroyed first, while the module object still exists.
  host = std::make_unique<simhost::Host>(module->entry());
  simhost::HostSettings& settings = host->settings();
  settings.time_scale = 30;
  settings.time_step = 1;
  settings.local_time_step = 1;
  settings.layer_width = width;
  settings.layer_height = height;
  settings.pixel_format = plinket::PixelFormatOf(render_depth);
  settings.quality = PF_Quality_HI;
  settings.iterator_threads = static_cast<int>(std::thread::hardware_concurrency());
  // Global setup comes before the parameters are declared. EXPECT is used since a constructor
  // cannot contain the return that ASSERT makes, so a failure is recorded and construction goes
  // on.
  EXPECT_EQ(host->Run(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  EXPECT_EQ(host->Run(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
}

simhost::World ReferenceHost::Render(const simhost::World& layer, int frame,
                                     const std::function<void(simhost::RenderRequest&)>& adjust) {
  // A local copy that request.layer points to, so it has to live until RenderFrame returns.
  const simhost::InputLayer input(layer.Clone());
  simhost::RenderRequest request;
  request.layer = &input;
  request.pixel_format = plinket::PixelFormatOf(depth);
  request.path = simhost::RenderPath::kSmart;
  request.time = frame * host->settings().time_step;
  // Runs after all defaults are set, so it can override any of them. An empty function is skipped,
  // as calling one throws.
  if (adjust) {
    adjust(request);
  }
  simhost::RenderResult result = simhost::RenderFrame(*host, request);
  EXPECT_EQ(result.err, PF_Err_NONE);
  return std::move(*result.output);
}

}  // namespace plinket_testing
