// Whether a BMP's run-length compression fits its pixel depth. Run-length pixels are palette
// indices, 8 bits each in RLE8 and 4 in RLE4; the image library's BMP reader decodes a
// run-length file of 16, 24 or 32 bits a pixel through a palette it does not have and reads
// outside its memory, so such a file is refused before it is opened.
#pragma once

#include <istream>
#include <string>

namespace plinket {

// Empty when the stream's BMP header is cut short, has no compression field, or pairs RLE8
// with 8 bits a pixel and RLE4 with 4; otherwise what is wrong, in words.
std::string BmpRleDepthFault(std::istream& file);

}  // namespace plinket
