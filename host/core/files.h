// Writing a file the person chose, without ever destroying what was there.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kernwell {

/// The longest name, in bytes, that the file system holding `folder` allows
/// (255 when it cannot tell).
size_t folder_name_limit(const std::string& folder);

/// The temporary file's name for a file called `name`: "." + name +
/// ".XXXXXX", with the name shortened (on a character boundary) so that the
/// whole stays within `limit` bytes, the longest name the folder allows.
std::string temporary_name(const std::string& name, size_t limit);

/// Writes `bytes` to a temporary file beside `path`, flushes it and renames
/// it over `path`. On failure nothing at `path` changes, the temporary file
/// is removed, and the system's text for the error is returned. When
/// `abandoned` turns true before the rename, nothing is written either.
std::optional<std::string> write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                                 const std::atomic<bool>* abandoned = nullptr);

}  // namespace kernwell
