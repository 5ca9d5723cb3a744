// Opening an image file for reading through the image library: with the reader its extension
// names and no other, once the file has passed the checks for damage that reader would not
// survive.
#pragma once

#include <OpenImageIO/imageio.h>

#include <memory>
#include <string>

namespace plinket {

// The file opened on its first image, or null with why set to the reason in words. Readers
// that throw for a damaged file pass the throw on.
std::unique_ptr<OIIO::ImageInput> OpenImageInput(const std::string& path, std::string& why);

}  // namespace plinket
