#include "entry/about.h"

#include <array>
#include <cstddef>

#include "resources/effect_identity.h"

namespace {

template <std::size_t A, std::size_t B>
constexpr std::array<char, A + B - 1> Join(const char (&a)[A], const char (&b)[B]) {
  std::array<char, A + B - 1> joined{};
  for (std::size_t i = 0; i + 1 < A; ++i) {
    joined[i] = a[i];
  }
  for (std::size_t i = 0; i < B; ++i) {
    joined[A - 1 + i] = b[i];
  }
  return joined;
}

// The notice line, an empty line, then the description.
constexpr auto kNoticeAndDescription =
    Join("Copyright 2026 Ketterfold. All rights reserved.\r\r", identity::kDescription);

// Room for the whole text whatever the host left in return_msg; only 255 characters are kept.
constexpr std::size_t kBufferSize = 1280;
constexpr std::size_t kKeptLength = 255;
constexpr int kMessageField = static_cast<int>(sizeof(PF_OutData::return_msg));

}  // namespace

PF_Err About(PF_InData* in_data, PF_OutData* out_data) {
  char buffer[kBufferSize];
  const PF_ANSICallbacks& ansi = in_data->utils->ansi;
  // The incoming message is read no further than its field: a host may leave it unterminated.
  ansi.sprintf(buffer, "%s\r%s, v%d.%d  (%s)\r%s%.*s", identity::kFamily, identity::kEffectName,
               identity::kMajorVersion, identity::kMinorVersion, identity::kPlatformTag,
               kNoticeAndDescription.data(), kMessageField, out_data->return_msg);
  buffer[kKeptLength] = '\0';
  ansi.sprintf(out_data->return_msg, "%s", buffer);
  return PF_Err_NONE;
}
