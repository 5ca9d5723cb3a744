// Whether an RLA file's channel types are ones the format has. The image library's RLA reader
// stops the whole process on type 3 (it has bytes, words, double words and floats: 0, 1, 2 and
// 4) rather than report the file as unreadable, so such a file is refused before it is opened.
#pragma once

#include <istream>
#include <string>

namespace plinket {

// Empty when the stream's RLA header is cut short or every channel group it uses has a type
// the reader knows; otherwise what is wrong, in words.
std::string RlaChannelTypeFault(std::istream& file);

}  // namespace plinket
