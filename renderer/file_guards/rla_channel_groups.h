// Whether an RLA file's channel groups (colour, matte, auxiliary) are ones its reader can
// decode. The image library's RLA reader stops the whole process on channel type 3 (the
// format has bytes, words, double words and floats: 0, 1, 2 and 4), and never finishes
// decoding a matte or auxiliary group of 0 bits, rather than report the file as unreadable; such
// a file is refused before it is opened.
#pragma once

#include <istream>
#include <string>

namespace plinket {

// Empty when the stream's RLA header is cut short or every channel group it uses is one the
// reader decodes; otherwise what is wrong, in words.
std::string RlaChannelGroupFault(std::istream& file);

}  // namespace plinket
