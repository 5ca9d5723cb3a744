// Whether a JPEG's IPTC block fits the segment that holds it. The image library reads the
// block's own size on trust, so a block that claims more than its segment holds (a damaged or
// hostile file) makes it read past the segment's memory. Such a file is refused before the
// library sees it.
#pragma once

#include <istream>
#include <string>

namespace plinket {

// Empty when the stream is not a JPEG, or when each IPTC block before the start of its scan
// lies inside its segment; otherwise what is wrong, in words.
std::string IptcBlockFault(std::istream& file);

}  // namespace plinket
