// Writing a file the person chose, without ever destroying what was there.
#pragma once

#include <sys/stat.h>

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

/// What a save answers when the file there is read-only and the person has
/// not chosen to replace it.
inline constexpr const char* kReadOnly = "the file there is read-only";

/// True when the file (as `stat` tells it) is read-only for this process.
bool is_read_only(const struct stat& st);

/// A file written a piece at a time, under the rules of write_file_atomically:
/// the pieces go to a temporary file beside the path, and only `commit` puts
/// them in place; a file left uncommitted (discarded, or destroyed) leaves
/// no trace and changes nothing.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile() { discard(); }

  /// Starts a file at `path`: refuses a read-only one there (kReadOnly)
  /// unless `replace_read_only`, and makes the temporary file. The system's
  /// text for the error when it cannot.
  std::optional<std::string> open(const std::string& path, bool replace_read_only = false);
  /// Appends bytes.
  std::optional<std::string> write(const uint8_t* data, size_t size);
  /// Flushes the bytes and puts them at the path. When `abandoned` has turned
  /// true, nothing is put there.
  std::optional<std::string> commit(const std::atomic<bool>* abandoned = nullptr);
  /// Removes the temporary file; the path stays as it was.
  void discard();

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  uint64_t size_ = 0;
  bool replacing_ = false;
  bool replace_read_only_ = false;
  struct stat old_ {};
};

/// Writes `bytes` to a temporary file beside `path`, flushes it and renames
/// it over `path`. On failure nothing at `path` changes, the temporary file
/// is removed, and the system's text for the error is returned. When
/// `abandoned` turns true before the rename, nothing is written either.
///
/// A new file gets the modes the process's umask leaves; a file written over
/// keeps its mode and owner. A read-only file is refused with kReadOnly
/// unless `replace_read_only` (the person said so); it then stays read-only.
/// A file with other hard links, or whose owner this process cannot give a
/// new file, is written in place, so its links and owner stay. A symbolic
/// link is written through.
std::optional<std::string> write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                                 const std::atomic<bool>* abandoned = nullptr,
                                                 bool replace_read_only = false);

}  // namespace kernwell
