/*
 * Collects encoded rows in a buffer and hands them to the image writer in the unit the file takes.
 * The caller fills the room from Row and then calls Done for each y from 0 upwards; the buffer is
 * reused after each write, so a strip must be handed on before the next one is begun. The output
 * and header are held by reference and must outlive the writer.
 */
#include "renderer/image_io/row_writer.h"

#include <algorithm>
#include <string>

namespace plinket {

namespace {

constexpr int kStripRows = 256;

// A tiled file takes a row of tiles at a time, a file in strips a strip, the others a row.
int RowsPerWrite(const OIIO::ImageOutput& output, const OIIO::ImageSpec& header) {
  if (header.tile_width > 0 && header.tile_height > 0) {
    return header.tile_height;
  }
  // A frame lower than a strip gets a buffer of its own height: 100 rows, not 256.
  return WritesInStrips(output, header.height) ? std::min(kStripRows, header.height) : 1;
}

}  // namespace

bool WritesInStrips(const OIIO::ImageOutput& output, int height) {
  const std::string format = output.format_name();
  return height > 1 && (format == "openexr" || format == "tiff");
}

// rows_ is sized from row_bytes_ and rows_per_write_, so both must stay declared before it in the
// class.
RowWriter::RowWriter(OIIO::ImageOutput& output, const OIIO::ImageSpec& header, OIIO::TypeDesc type)
    : output_(output),
      header_(header),
      type_(type),
      row_bytes_(type == OIIO::TypeDesc::UNKNOWN
                     ? header.scanline_bytes(/*native=*/true)
                     : static_cast<std::size_t>(header.width) * header.nchannels * type.size()),
      rows_per_write_(RowsPerWrite(output, header)),
      rows_(row_bytes_ * static_cast<std::size_t>(rows_per_write_)) {}

unsigned char* RowWriter::Row(int y) {
  // With strips of 256 rows, row 300 goes into the buffer's row 44.
  return rows_.data() + static_cast<std::size_t>(y % rows_per_write_) * row_bytes_;
}

bool RowWriter::Done(int y) {
  if (rows_per_write_ == 1) {
    return output_.write_scanline(header_.y + y, 0, type_, rows_.data());
  }
  // The last strip may be short: at 600 rows the writes come after rows 255, 511 and 599, the last
  // with 88 rows.
  const bool strip_full = (y + 1) % rows_per_write_ == 0 || y + 1 == header_.height;
  if (!strip_full) {
    return true;
  }
  const int first = y - y % rows_per_write_;
  if (header_.tile_width <= 0 || header_.tile_height <= 0) {
    return output_.write_scanlines(header_.y + first, header_.y + y + 1, 0, type_, rows_.data(),
                                   OIIO::AutoStride, static_cast<OIIO::stride_t>(row_bytes_));
  }
  // The end row is exclusive and stops at the window's edge, where a row of tiles may be cut
  // short.
  return output_.write_tiles(header_.x, header_.x + header_.width, header_.y + first,
                             header_.y + y + 1, 0, 1, type_, rows_.data(), OIIO::AutoStride,
                             static_cast<OIIO::stride_t>(row_bytes_));
}

}  // namespace plinket
