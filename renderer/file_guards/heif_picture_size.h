// Whether a HEIF's picture is as large as its header says. The image library sizes the image by
// the header and copies each row out of the decoded picture, so a header larger than the coded
// picture (a damaged or hostile file) has it copy from past the picture's memory. Such a file
// is refused before the library opens it; checking means decoding it here once more.
#pragma once

#include <string>

namespace plinket {

// Empty when the file's primary image decodes to at least the size its header gives, or when
// it cannot be read at all (the reader says why); otherwise what is wrong, in words.
std::string HeifPictureSizeFault(const std::string& path);

}  // namespace plinket
