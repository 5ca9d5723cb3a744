// The parts of a multi-part EXR that the effect does not render (a depth part, mattes, the
// other views), written into every frame after the rendered one as the input holds them: their
// channels and types, windows, names and attributes. At a reduced resolution each is resampled
// as the host resamples the layer (downsampled_pixels.h), so its pixels stay values the file
// held.
#pragma once

#include <OpenImageIO/imageio.h>

#include <string>
#include <vector>

#include "renderer/image_io/image_file.h"

namespace plinket {

struct PassedPart {
  OIIO::ImageSpec header;
  const ImagePart* part = nullptr;
};

// The parts a frame passes through, with the headers they are written with: each part's own,
// with the frame's display window, pixel aspect ratio, rate and Software, which the parts of a
// file share, and the attributes a frame keeps. A part left without pixels at the frame's
// resolution is left out.
std::vector<PassedPart> PassedParts(const ImageFile& image, int downsample,
                                    const OIIO::ImageSpec& frame_header);

// Writes each part after the rendered one; false when the writer fails.
bool WritePassedParts(OIIO::ImageOutput& output, const std::string& name,
                      const std::vector<PassedPart>& parts, int downsample);

}  // namespace plinket
