// Release versions: three numbers with dots, compared number by number.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kernwell::update {

struct Version {
  uint64_t major = 0, minor = 0, patch = 0;
  auto operator<=>(const Version&) const = default;
  std::string text() const;
};

/// "0.10.2" -> {0, 10, 2}. Exactly three decimal numbers; anything else
/// (signs, spaces, suffixes, empty fields, numbers past 2^64) is no version.
std::optional<Version> parse_version(std::string_view text);

/// Where this build runs: the system and processor as releases name them, and
/// the kind of package it installs ("linux-x86_64" with kind "bin").
struct Target {
  std::string os, arch, kind;
  std::string name() const { return os + "-" + arch; }
  std::string name_with_kind() const { return name() + "-" + kind; }
};

Target this_target();

}  // namespace kernwell::update
