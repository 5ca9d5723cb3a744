// The pixel aspect ratio an image file states (PixelAspectRatio: an EXR's own, or what a format's
// resolutions give, PNG's pHYs, JPEG's density, TIFF's and DPX's), as the host's ratio of whole
// numbers: the simplest fraction within a float's precision of the file's number, so that the
// 2, 10/11 and 59/54 a file was written with come back as those.
#pragma once

#include <OpenImageIO/imageio.h>

#include <optional>

#include "hostapi/pf_basic.h"

namespace plinket {

// None when the file states no ratio or one that is not a positive number.
std::optional<PF_RationalScale> FilePixelAspect(const OIIO::ImageSpec& header);

// The ratio as a float, as files hold it.
float PixelAspectValue(PF_RationalScale ratio);

}  // namespace plinket
