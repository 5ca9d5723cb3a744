#include "simhost/pixels/byte_digest.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "simhost/threads/worker_pool.h"

namespace simhost {
namespace {

constexpr std::size_t kPiece = std::size_t{1} << 18;
constexpr std::uint64_t kPrime = 0x100000001B3ULL;
constexpr std::uint64_t kOffset = 0xCBF29CE484222325ULL;

std::uint64_t Word(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Each word goes into one of four running sums in turn (multiply-and-xor, which no change of a
// word leaves unchanged), so the multiplications of neighbouring words overlap. The sums are
// four variables rather than an array, which the compiler would keep in memory.
std::uint64_t DigestPiece(const unsigned char* data, std::size_t count) {
  std::uint64_t lane0 = kOffset, lane1 = kOffset ^ 1, lane2 = kOffset ^ 2, lane3 = kOffset ^ 3;
  constexpr std::size_t kStep = 4 * sizeof(std::uint64_t);
  std::size_t at = 0;
  for (; at + kStep <= count; at += kStep) {
    lane0 = (lane0 ^ Word(data + at)) * kPrime;
    lane1 = (lane1 ^ Word(data + at + 8)) * kPrime;
    lane2 = (lane2 ^ Word(data + at + 16)) * kPrime;
    lane3 = (lane3 ^ Word(data + at + 24)) * kPrime;
  }
  for (; at < count; ++at) {
    lane0 = (lane0 ^ data[at]) * kPrime;
  }
  std::uint64_t digest = count;
  for (const std::uint64_t lane : {lane0, lane1, lane2, lane3}) {
    digest = (digest ^ lane) * kPrime;
  }
  return digest;
}

}  // namespace

std::uint64_t DigestBytes(const unsigned char* data, std::size_t count) {
  const std::size_t pieces = (count + kPiece - 1) / kPiece;
  std::vector<std::uint64_t> digests(pieces);
  ForEachPiece(pieces, [&](std::size_t piece) {
    const std::size_t begin = piece * kPiece;
    digests[piece] = DigestPiece(data + begin, std::min(kPiece, count - begin));
  });
  std::uint64_t digest = kOffset ^ count;
  for (const std::uint64_t piece : digests) {
    digest = (digest ^ piece) * kPrime;
  }
  return digest;
}

}  // namespace simhost
