#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kernwell {

std::optional<std::string> write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::path target(path);
  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  int err = fd < 0 ? errno : 0;
  if (!err && ::fchmod(fd, 0644) != 0) err = errno;
  size_t done = 0;
  while (!err && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else done += static_cast<size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (fd >= 0 && ::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (!err) return std::nullopt;
  if (fd >= 0) ::unlink(temp.c_str());
  return std::string(std::strerror(err));
}

}  // namespace kernwell
