/*
 * Writes test images from Plate descriptions and lists the headers of image files as text lines.
 * WritePlate first turns every part into a header, then opens the file, since a file of several
 * parts must be given all its headers at opening, and then writes the pixels part by part in the
 * same order. InfoLines walks the parts of any readable file, so an input and a frame made from it
 * can be compared line by line.
 */
#include "renderer/support/plate_files.h"

#include <OpenImageIO/strutil.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace plinket_testing {

void WritePlate(const std::string& path, const std::vector<Plate>& parts) {
  std::vector<OIIO::ImageSpec> headers;
  for (const Plate& plate : parts) {
    // The first type is the part's overall format, so types must not be empty.
    OIIO::ImageSpec header(plate.width, plate.height, static_cast<int>(plate.channels.size()),
                           plate.types.front());
    header.channelnames = plate.channels;
    // Per-channel types are set only when several are given, and then there must be one for each
    // entry in channels.
    if (plate.types.size() > 1) {
      header.channelformats = plate.types;
    }
    // The position of the channel named exactly "A", which is 3 for R, G, B, A, or -1 when there
    // is none.
    const auto alpha = std::find(plate.channels.begin(), plate.channels.end(), "A");
    header.alpha_channel =
        alpha == plate.channels.end() ? -1 : static_cast<int>(alpha - plate.channels.begin());
    header.x = plate.x;
    header.y = plate.y;
    // The display window starts at 0, 0 while the data window may sit inside it: x = 12, width =
    // 96 and full_width = 120 leave 12 empty columns on either side.
    header.full_x = header.full_y = 0;
    header.full_width = plate.full_width > 0 ? plate.full_width : plate.width;
    header.full_height = plate.full_height > 0 ? plate.full_height : plate.height;
    if (!plate.compression.empty()) {
      header.attribute("compression", plate.compression);
    }
    // Tiles are square; with 0 the header keeps its untiled default.
    if (plate.tile > 0) {
      header.tile_width = header.tile_height = plate.tile;
      header.tile_depth = 1;
    }
    if (plate.bits > 0) {
      header.attribute("oiio:BitsPerSample", plate.bits);
    }
    header.attribute("PixelAspectRatio", plate.pixel_aspect);
    if (plate.rate) {
      const int ratio[2] = {plate.rate->first, plate.rate->second};
      header.attribute("FramesPerSecond", OIIO::TypeRational, ratio);
      // A DPX holds its rate as a number of its own.
      if (OIIO::Strutil::ends_with(path, ".dpx")) {
        // Both numbers become float before the division, so 24000/1001 gives about 23.976 and not
        // 23.
        header.attribute("dpx:FrameRate", static_cast<float>(plate.rate->first) /
                                              static_cast<float>(plate.rate->second));
      }
    }
    if (plate.timecode) {
      // 01:00:41:16 as SMPTE packs it, two decimal digits a field.
      const unsigned int timecode[2] = {0x01004116, 0};
      header.attribute("smpte:TimeCode", OIIO::TypeTimeCode, timecode);
    }
    if (!plate.name.empty()) {
      header.attribute("oiio:subimagename", plate.name);
    }
    // The colour space its readers give a file of the type, so the frame's tag is no news.
    const OIIO::TypeDesc type = plate.types.front();
    header.attribute(
        "oiio:ColorSpace",
        type == OIIO::TypeDesc::HALF || type == OIIO::TypeDesc::FLOAT ? "linear" : "sRGB");
    // Set after the fields above, so an attribute of the same name replaces the value given there.
    for (const auto& [name, value] : plate.attributes) {
      header.attribute(name, value);
    }
    // A fixed value keeps the header independent of when the test runs. It comes after the plate's
    // own attributes and so wins over a DateTime among them.
    header.attribute("DateTime", "2024:05:06 07:08:09");
    headers.push_back(header);
  }
  auto output = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(output) << OIIO::geterror();
  ASSERT_TRUE(headers.size() == 1
                  ? output->open(path, headers[0])
                  : output->open(path, static_cast<int>(headers.size()), headers.data()))
      << output->geterror();
  for (std::size_t part = 0; part < headers.size(); ++part) {
    const OIIO::ImageSpec& header = headers[part];
    if (part > 0) {
      // Opening the file has already selected part 0; each later part must be appended before its
      // pixels are written.
      ASSERT_TRUE(output->open(path, header, OIIO::ImageOutput::AppendSubimage))
          << output->geterror();
    }
    std::vector<float> pixels(static_cast<std::size_t>(header.width) * header.height *
                              header.nchannels);
    for (int y = 0; y < header.height; ++y) {
      for (int x = 0; x < header.width; ++x) {
        for (int c = 0; c < header.nchannels; ++c) {
          // One of 23 levels from 0 to 0.9: x = 1, y = 2, c = 0 gives 13 / 22 * 0.9, about 0.53.
          // Neighbouring pixels differ, and the levels recur every 23 columns or rows.
          const float value = static_cast<float>(((x * 7 + y * 3 + c * 11) % 23) / 22.0 * 0.9);
          const std::string& name = header.channelnames[static_cast<std::size_t>(c)];
          // Channels are interleaved and rows follow one another without padding. For Z the
          // division by 0.9 stretches the value to 1 to 10, so 0.45 becomes 5.5.
          pixels[(static_cast<std::size_t>(y) * header.width + x) * header.nchannels + c] =
              name == "A"   ? 1.0f
              : name == "Z" ? 1 + 9 * value / 0.9f
                            : value;
        }
      }
    }
    // The buffer is float whatever the part's types are; the library converts on writing.
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, pixels.data())) << output->geterror();
  }
  // Closing is checked too, as a writer may finish the file only here.
  ASSERT_TRUE(output->close()) << output->geterror();
}

std::vector<std::string> InfoLines(const std::string& path,
                                   const std::vector<std::string>& left_out) {
  auto input = OIIO::ImageInput::open(path);
  EXPECT_TRUE(input) << path << ": " << OIIO::geterror();
  std::vector<std::string> lines;
  // The EXPECT above does not stop the function, so an unreadable file fails the test and returns
  // no lines.
  if (!input) {
    return lines;
  }
  OIIO::ImageSpec header;
  // Seeking past the last part returns false, which ends the loop.
  for (int part = 0; input->seek_subimage(part, 0, header); ++part) {
    lines.push_back("part " + std::to_string(part + 1) + ":");
    // The file's name leads the first line; the rest is the header alone.
    std::string text =
        header.serialize(OIIO::ImageSpec::SerialText, OIIO::ImageSpec::SerialDetailedHuman);
    for (const std::string& line : OIIO::Strutil::splits(text, "\n")) {
      const std::string field = std::string(OIIO::Strutil::strip(line));
      // The name ends at the first ": ", so a value containing the same characters does no harm. A
      // line without it is its own name in full, and left_out must match the name exactly.
      const std::string name = field.substr(0, field.find(": "));
      if (field.empty() || std::find(left_out.begin(), left_out.end(), name) != left_out.end()) {
        continue;
      }
      lines.push_back(field);
    }
  }
  return lines;
}

}  // namespace plinket_testing
