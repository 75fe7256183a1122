// Files linked into the executable by the build (see host/cmake/embed.S.in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" {
// Each pair names the first byte of a linked blob and the byte just past its last, so a blob's
// length is its end minus its begin.
extern const uint8_t kernwell_assets[];
extern const uint8_t kernwell_assets_end[];
extern const uint8_t kernwell_bridge[];
extern const uint8_t kernwell_bridge_end[];
extern const uint8_t kernwell_channel[];
extern const uint8_t kernwell_channel_end[];
extern const uint8_t kernwell_channel_world[];
extern const uint8_t kernwell_channel_world_end[];
}

namespace kernwell {

// The view spans begin up to end, not including end, with its length taken from the two addresses,
// so the text needs no closing zero byte.
inline std::string_view embedded_text(const uint8_t* begin, const uint8_t* end) {
  return {reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin)};
}

}  // namespace kernwell
