// How a request for a path of the application's own origin is answered from
// the asset table, and how a file's content type is chosen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "asset_table.h"

namespace kernwell {

/// Decodes %XX escapes; a malformed escape ("%", "%z1") stays as written.
std::string percent_decode(std::string_view text);

/// The path of an address of the application's own origin, exactly
/// "kernwell://localhost" (no port, no user, the host as written), without its
/// query and fragment; nullopt for any other address.
std::optional<std::string_view> own_address_path(std::string_view url);

/// Content type from the file's extension, or, where the extension does not
/// tell, from its first bytes.
std::string content_type(std::string_view path, std::string_view head);

struct Resolved {
  enum class Status { found, not_found } status = Status::not_found;
  Asset asset;            // valid when found
  std::string path;       // the table path that answered
};

/// The serving rules: drop one trailing "/", percent-decode, drop the leading
/// "/"; an empty path is "index.html". Look up the path, then the path with
/// ".html", then with "/index.html"; a path whose last segment names a file
/// (an extension other than ".html") and is in no entry is not found, and so
/// is a path holding NUL; anything else falls back to "index.html".
Resolved resolve(const AssetTable& table, std::string_view request_path);

}  // namespace kernwell
