#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kernwell {

namespace {
// Written a piece at a time, so an abandoned save stops early.
constexpr size_t kWritePiece = 8 << 20;
}  // namespace

size_t folder_name_limit(const std::string& folder) {
  long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : 255;
}

std::string temporary_name(const std::string& name, size_t limit) {
  static constexpr size_t kAdded = 8;  // "." before, ".XXXXXX" after
  std::string stem = name;
  if (stem.size() + kAdded > limit) {
    stem.resize(limit > kAdded ? limit - kAdded : 0);
    // Never half a character: a last character cut short goes whole.
    size_t lead = stem.size();
    while (lead > 0 && (static_cast<unsigned char>(stem[lead - 1]) & 0xc0) == 0x80) --lead;
    if (lead > 0) {
      auto c = static_cast<unsigned char>(stem[lead - 1]);
      size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
      if (stem.size() - (lead - 1) < length) stem.resize(lead - 1);
    }
  }
  return "." + stem + ".XXXXXX";
}

std::optional<std::string> write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                                 const std::atomic<bool>* abandoned) {
  auto gone = [abandoned] { return abandoned && abandoned->load(std::memory_order_acquire); };
  std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  std::string temp = (folder / temporary_name(target.filename().string(), folder_name_limit(folder.string()))).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  int err = fd < 0 ? errno : 0;
  if (!err && ::fchmod(fd, 0644) != 0) err = errno;
  size_t done = 0;
  while (!err && done < bytes.size()) {
    if (gone()) err = ECANCELED;
    if (err) break;
    ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, kWritePiece));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else done += static_cast<size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (fd >= 0 && ::close(fd) != 0 && !err) err = errno;
  if (!err && gone()) err = ECANCELED;
  if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (!err) return std::nullopt;
  if (fd >= 0) ::unlink(temp.c_str());
  return std::string(std::strerror(err));
}

}  // namespace kernwell
