/*
 * Builds a header for each part that goes into the output beside the rendered one, then appends
 * the parts' stored pixels to the open file. PassedParts and WritePassedParts both work out a
 * part's reduced spans from its input header through Reduced, so they must be given the same
 * downsample: the first sizes the header, the second fills a buffer of that size. The list points
 * into the image's parts, so the ImageFile must outlive it and keep those parts in place.
 */
#include "renderer/image_io/passed_parts.h"

#include <algorithm>
#include <cstring>

#include "renderer/image_io/downsampled_pixels.h"
#include "renderer/image_io/kept_attributes.h"

namespace plinket {

namespace {

// Where a part lies at the frame's resolution, in its display window's reduced pixels.
struct ReducedPart {
  ReducedSpan columns;
  ReducedSpan rows;
};

// Offsets are taken from the part's own display window: a data window at x 100 in a display window
// at x 60 goes in as 40.
ReducedPart Reduced(const OIIO::ImageSpec& header, int downsample) {
  return {ReducedSpanOf(header.x - header.full_x, header.width, downsample, header.full_width),
          ReducedSpanOf(header.y - header.full_y, header.height, downsample, header.full_height)};
}

}  // namespace

std::vector<PassedPart> PassedParts(const ImageFile& image, int downsample,
                                    const OIIO::ImageSpec& frame_header) {
  std::vector<PassedPart> passed;
  for (const ImagePart& part : image.parts) {
    const OIIO::ImageSpec& in = part.header;
    OIIO::ImageSpec header = in;
    header.extra_attribs.clear();
    for (const OIIO::ParamValue& attribute : in.extra_attribs) {
      if (KeptAttribute(attribute.name().string(), false, "openexr")) {
        header.extra_attribs.push_back(attribute);
      }
    }
    // Set after the part's own attributes are copied, so the frame's value replaces a kept one of
    // the same name.
    for (const char* shared : {"PixelAspectRatio", "FramesPerSecond", "Software"}) {
      if (const OIIO::ParamValue* value = frame_header.find_attribute(shared)) {
        header.attribute(shared, value->type(), value->data());
      }
    }
    if (header.find_attribute("DateTime") == nullptr) {
      header.attribute("DateTime", "");  // or the writer stamps the time of writing
    }
    if (downsample != 1) {
      // Spans count from the display window's corner, so that corner, divided by downsample, is
      // added back: full_x 100 at downsample 2 with a first column of 10 gives x 60.
      const ReducedPart reduced = Reduced(in, downsample);
      if (reduced.columns.end <= reduced.columns.first || reduced.rows.end <= reduced.rows.first) {
        continue;
      }
      header.x = FloorDivide(in.full_x, downsample) + reduced.columns.first;
      header.y = FloorDivide(in.full_y, downsample) + reduced.rows.first;
      header.width = reduced.columns.end - reduced.columns.first;
      header.height = reduced.rows.end - reduced.rows.first;
      // A tile is never left wider or higher than the reduced window; a part in scanlines keeps
      // its tile size of 0.
      header.tile_width = std::min(header.tile_width, header.width);
      header.tile_height = std::min(header.tile_height, header.height);
    }
    header.full_x = frame_header.full_x;
    header.full_y = frame_header.full_y;
    header.full_width = frame_header.full_width;
    header.full_height = frame_header.full_height;
    passed.push_back({header, &part});
  }
  return passed;
}

bool WritePassedParts(OIIO::ImageOutput& output, const std::string& name,
                      const std::vector<PassedPart>& parts, int downsample) {
  for (const PassedPart& passed : parts) {
    if (!output.open(name, passed.header, OIIO::ImageOutput::AppendSubimage)) {
      return false;
    }
    const OIIO::ImageSpec& in = passed.part->header;
    if (downsample == 1) {
      if (!output.write_image(OIIO::TypeDesc::UNKNOWN, passed.part->pixels.data())) {
        return false;
      }
      continue;
    }
    const ReducedPart reduced = Reduced(in, downsample);
    const std::size_t pixel_bytes = in.pixel_bytes(/*native=*/true);
    const std::size_t row_bytes = in.scanline_bytes(/*native=*/true);
    // Has room for exactly the pixels the loops below copy, since the header's width and height
    // came from the same spans.
    std::vector<unsigned char> pixels(passed.header.image_bytes(/*native=*/true));
    unsigned char* to = pixels.data();
    for (int row = reduced.rows.first; row < reduced.rows.end; ++row) {
      // Goes from the display window to the stored rows: if full row 40 lies under this one and
      // the data window starts 10 rows down, stored row 30 is read.
      const int from_row = FullPixelUnder(row, downsample, in.full_height) - (in.y - in.full_y);
      const unsigned char* from =
          passed.part->pixels.data() + static_cast<std::size_t>(from_row) * row_bytes;
      for (int column = reduced.columns.first; column < reduced.columns.end; ++column) {
        const int from_column =
            FullPixelUnder(column, downsample, in.full_width) - (in.x - in.full_x);
        // Copies the whole pixel as bytes, so channels of different types need no conversion.
        std::memcpy(to, from + static_cast<std::size_t>(from_column) * pixel_bytes, pixel_bytes);
        to += pixel_bytes;
      }
    }
    if (!output.write_image(OIIO::TypeDesc::UNKNOWN, pixels.data())) {
      return false;
    }
  }
  return true;
}

}  // namespace plinket
