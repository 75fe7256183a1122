/*
 * Parses and prints three-part versions, and names the build's target from compiler macros at
 * compile time.
 */
#include "version.h"

namespace kernwell::update {

std::string Version::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// Scans the text left to right with one index. Each field after the first must start with a dot
// and hold at least one digit, and the whole text must be used up. So "1.2" fails on the missing
// dot, "1..2" on the empty field, and "1.2.3 " on the trailing space.
std::optional<Version> parse_version(std::string_view text) {
  uint64_t fields[3] = {0, 0, 0};
  size_t at = 0;
  for (int f = 0; f < 3; ++f) {
    if (f > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    size_t start = at;
    uint64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      uint64_t digit = static_cast<uint64_t>(text[at] - '0');
      // Refuses a digit that would push value past UINT64_MAX, checked before multiplying, so the
      // value never wraps.
      if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
      ++at;
    }
    if (at == start) return std::nullopt;
    fields[f] = value;
  }
  if (at != text.size()) return std::nullopt;
  return Version{fields[0], fields[1], fields[2]};
}

Target this_target() {
  Target t;
#if defined(_WIN32)
  t.os = "windows";
  t.kind = "msi";
#elif defined(__APPLE__)
  t.os = "darwin";
  t.kind = "app";
#else
  t.os = "linux";
  t.kind = "bin";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  t.arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  t.arch = "aarch64";
#elif defined(__arm__) || defined(_M_ARM)
  t.arch = "arm";
#else
  t.arch = "x86";
#endif
  return t;
}

}  // namespace kernwell::update
