/*
 * Computes a 64-bit digest of a byte buffer. DigestBytes cuts the buffer into fixed pieces, has
 * ForEachPiece run DigestPiece on each, then folds the piece digests in index order, so the order
 * in which pieces finish does not affect the result.
 */
#include "simhost/byte_digest.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "simhost/worker_pool.h"

namespace simhost {
namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;
constexpr std::uint64_t kPrime = 0x100000001B3ULL;
constexpr std::uint64_t kOffset = 0xCBF29CE484222325ULL;

// Each word goes into one of four running sums in turn (multiply-and-xor, which no change of a
// word leaves unchanged), so the multiplications of neighbouring words overlap.
std::uint64_t DigestPiece(const unsigned char* data, std::size_t count) {
  std::uint64_t lanes[4] = {kOffset, kOffset ^ 1, kOffset ^ 2, kOffset ^ 3};
  std::size_t at = 0;
  // Takes 32 bytes a round: of 70 bytes, two rounds take 64 and the last 6 go into lane 0 singly.
  for (; at + 4 * sizeof(std::uint64_t) <= count; at += 4 * sizeof(std::uint64_t)) {
    std::uint64_t words[4];
    std::memcpy(words, data + at, sizeof words);
    for (int lane = 0; lane < 4; ++lane) {
      lanes[lane] = (lanes[lane] ^ words[lane]) * kPrime;
    }
  }
  for (; at < count; ++at) {
    lanes[0] = (lanes[0] ^ data[at]) * kPrime;
  }
  std::uint64_t digest = count;
  for (const std::uint64_t lane : lanes) {
    digest = (digest ^ lane) * kPrime;
  }
  return digest;
}

}  // namespace

std::uint64_t DigestBytes(const unsigned char* data, std::size_t count) {
  // Rounds up: 2.5 MiB makes three pieces, the last of 512 KiB, and an empty buffer makes none.
  const std::size_t pieces = (count + kPiece - 1) / kPiece;
  std::vector<std::uint64_t> digests(pieces);
  ForEachPiece(pieces, [&](std::size_t piece) {
    const std::size_t begin = piece * kPiece;
    // A piece writes just its own slot, so no lock is needed.
    digests[piece] = DigestPiece(data + begin, std::min(kPiece, count - begin));
  });
  std::uint64_t digest = kOffset ^ count;
  for (const std::uint64_t piece : digests) {
    digest = (digest ^ piece) * kPrime;
  }
  return digest;
}

}  // namespace simhost
