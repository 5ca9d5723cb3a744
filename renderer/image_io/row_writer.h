// A frame's rows into an open image file, from the top, as the frame is encoded: scanlines as
// they come, or strips of rows where the writer compresses them on several threads (EXR and
// TIFF), or for a tiled file a strip of one tile's height, written as its row of tiles once
// full. Each row is made in place, in the room Row gives, so nothing is copied on the way.
#pragma once

#include <OpenImageIO/imageio.h>

#include <vector>

namespace plinket {

// Whether a frame of this height goes to the writer in strips of many rows: the writers of EXR
// and TIFF compress the blocks of rows they are handed at once on the image library's threads,
// so they get strips of 256 rows (a multiple of every block height EXR has).
bool WritesInStrips(const OIIO::ImageOutput& output, int height);

class RowWriter {
 public:
  // header: the file's, as it was opened (its data window and tiles); type: the rows' type,
  // UNKNOWN for the header's own channel types.
  RowWriter(OIIO::ImageOutput& output, const OIIO::ImageSpec& header, OIIO::TypeDesc type);

  // Room for row y of the data window (0 at its top), in the strip of rows_per_write() rows
  // that holds it; a strip's rows may be made in any order, the strips in order.
  unsigned char* Row(int y);
  int rows_per_write() const { return rows_per_write_; }
  // Hands row y on to the file, the rows in order; false when the writer fails.
  bool Done(int y);

 private:
  OIIO::ImageOutput& output_;
  const OIIO::ImageSpec& header_;
  OIIO::TypeDesc type_;
  std::size_t row_bytes_;
  int rows_per_write_;
  std::vector<unsigned char> rows_;
};

}  // namespace plinket
