// What of an input's attributes a frame keeps: its metadata (Exif, IPTC, XMP, artist,
// description, timecode, a studio's own attributes such as studio:shot), not how the input was
// stored, which is for the frame's writer to decide (or is carried over on purpose: see
// input_storage.h). A format's own attributes are mostly of the second kind; the few that
// describe the picture rather than its storage (a DPX's transfer, colorimetry and film data, a
// JPEG's chroma subsampling) are kept when the frame is written in the input's format.
#pragma once

#include <string>

namespace plinket {

// converted: the frame's colours are not the input's (a profile no longer describes them).
// same_format: the format of both input and frame ("dpx"), or empty when they differ.
bool KeptAttribute(const std::string& name, bool converted, const std::string& same_format);

}  // namespace plinket
