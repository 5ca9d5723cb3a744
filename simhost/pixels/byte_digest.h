// A 64-bit digest of a run of bytes, so the host can tell whether bytes it handed out for
// reading only were written. Not for security: any change of the bytes changes it except by a
// chance of about 2^-64. Large runs are read on the host's worker threads; the digest is the same
// whichever threads read them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace simhost {

std::uint64_t DigestBytes(const unsigned char* data, std::size_t count);

}  // namespace simhost
