// The update manifest the download endpoint serves, as the updater reads it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "version.h"

namespace kernwell::update {

/// A failure of the updater, with a text for people.
struct UpdateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// One release for this target: its version and where its package and the
/// package's signature are.
struct Release {
  std::string version;  // the manifest's text, e.g. "0.4.2"
  Version number;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;  // the minisign signature file, or the Base64 text of it
};

/// Reads a manifest for `target`: the `platforms` entry named with the package
/// kind first, then without it; or `url` and `signature` at the top level when
/// the manifest serves one platform. Throws UpdateError when the text is not a
/// manifest or names no package for the target.
Release parse_manifest(std::string_view text, const Target& target);

/// True when the address is an https address with a host.
bool is_https_url(std::string_view url);

}  // namespace kernwell::update
