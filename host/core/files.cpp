#include "files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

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

bool is_read_only(const struct stat& st) {
  uid_t uid = ::geteuid();
  mode_t bit = S_IWOTH;
  if (uid == st.st_uid) {
    bit = S_IWUSR;
  } else if (uid == 0) {
    bit = S_IWUSR | S_IWGRP | S_IWOTH;  // the superuser may write whatever has any write bit
  } else if (::getegid() == st.st_gid) {
    bit = S_IWGRP;
  } else {
    int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0 && ::getgroups(count, groups.data()) == count &&
        std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
      bit = S_IWGRP;
  }
  return (st.st_mode & bit) == 0;
}

namespace {

// Writes every byte from the start of `fd` a piece at a time; 0 or the error.
int write_all(int fd, const std::vector<uint8_t>& bytes, const std::atomic<bool>* abandoned) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (abandoned && abandoned->load(std::memory_order_acquire)) return ECANCELED;
    ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, kWritePiece));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// A temporary file beside the target, made with `mode` (the process's umask
// applies to it as to any new file); its name is written into `temp`.
int create_temporary(std::string& temp, mode_t mode) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    for (size_t got = 0; got < sizeof random;) {
      ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
      if (n > 0) got += static_cast<size_t>(n);
    }
    for (size_t i = 0; i < sizeof random; ++i) temp[temp.size() - sizeof random + i] = kLetters[random[i] % 62];
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes over the file itself: its hard links, its owner and its mode stay,
// at the price of no longer being all or nothing.
int write_in_place(const std::string& path, const struct stat& old, const std::vector<uint8_t>& bytes,
                   const std::atomic<bool>* abandoned) {
  bool unlocked = false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES && ::chmod(path.c_str(), (old.st_mode & 07777) | S_IWUSR) == 0) {
    unlocked = true;  // a read-only file the person chose to replace
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  int err = fd < 0 ? errno : 0;
  if (!err) err = write_all(fd, bytes, abandoned);
  if (!err && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
  if (!err && ::fsync(fd) != 0) err = errno;
  if (fd >= 0 && ::close(fd) != 0 && !err) err = errno;
  if (unlocked) ::chmod(path.c_str(), old.st_mode & 07777);
  return err;
}

}  // namespace

std::optional<std::string> write_file_atomically(const std::string& given, const std::vector<uint8_t>& bytes,
                                                 const std::atomic<bool>* abandoned, bool replace_read_only) {
  auto gone = [abandoned] { return abandoned && abandoned->load(std::memory_order_acquire); };
  // A link to a file is written through: the file it names changes.
  std::string path = given;
  std::error_code ec;
  if (std::filesystem::is_symlink(given, ec)) {
    std::filesystem::path real = std::filesystem::canonical(given, ec);
    if (!ec) path = real.string();
  }
  struct stat old {};
  bool replacing = ::stat(path.c_str(), &old) == 0;
  if (replacing && S_ISREG(old.st_mode) && is_read_only(old) && !replace_read_only) return std::string(kReadOnly);
  if (gone()) return std::string(std::strerror(ECANCELED));
  // A file with other names keeps them all: it is written where it is.
  if (replacing && S_ISREG(old.st_mode) && old.st_nlink > 1) {
    int err = write_in_place(path, old, bytes, abandoned);
    return err ? std::optional<std::string>(std::strerror(err)) : std::nullopt;
  }

  std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  std::string temp = (folder / temporary_name(target.filename().string(), folder_name_limit(folder.string()))).string();
  int fd = create_temporary(temp, replacing ? 0600 : 0666);
  int err = fd < 0 ? errno : 0;
  if (!err) err = write_all(fd, bytes, abandoned);
  if (!err && ::fsync(fd) != 0) err = errno;
  // An overwrite keeps the old file's owner and mode; one whose owner cannot
  // be kept is written in place instead.
  bool keep_in_place = false;
  if (!err && replacing && S_ISREG(old.st_mode)) {
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
      keep_in_place = true;
    else if (::fchmod(fd, old.st_mode & 07777) != 0)
      err = errno;
  }
  if (fd >= 0 && ::close(fd) != 0 && !err) err = errno;
  if (!err && gone()) err = ECANCELED;
  if (!err && keep_in_place) {
    ::unlink(temp.c_str());
    err = write_in_place(path, old, bytes, abandoned);
    return err ? std::optional<std::string>(std::strerror(err)) : std::nullopt;
  }
  if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (!err) return std::nullopt;
  if (fd >= 0) ::unlink(temp.c_str());
  return std::string(std::strerror(err));
}

}  // namespace kernwell
