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

// Writes every byte a piece at a time; 0 or the error.
int write_all(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, std::min<size_t>(size - done, kWritePiece));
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
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Copies the first `size` bytes of `from` over the file itself: its hard
// links, its owner and its mode stay, at the price of no longer being all or
// nothing (the bytes are all at hand by then, so only the disk can fail it).
int write_in_place(const std::string& path, const struct stat& old, int from, uint64_t size) {
  bool unlocked = false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES && ::chmod(path.c_str(), (old.st_mode & 07777) | S_IWUSR) == 0) {
    unlocked = true;  // a read-only file the person chose to replace
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  int err = fd < 0 ? errno : 0;
  std::vector<uint8_t> buffer(std::min<uint64_t>(size, kWritePiece));
  for (uint64_t done = 0; !err && done < size;) {
    ssize_t n = ::pread(from, buffer.data(), std::min<uint64_t>(size - done, buffer.size()), static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    err = write_all(fd, buffer.data(), static_cast<size_t>(n));
    done += static_cast<uint64_t>(n);
  }
  if (!err && ::ftruncate(fd, static_cast<off_t>(size)) != 0) err = errno;
  if (!err && ::fsync(fd) != 0) err = errno;
  if (fd >= 0 && ::close(fd) != 0 && !err) err = errno;
  if (unlocked) ::chmod(path.c_str(), old.st_mode & 07777);
  return err;
}

std::string error_text(int err) { return std::strerror(err); }

}  // namespace

std::optional<std::string> AtomicFile::open(const std::string& given, bool replace_read_only) {
  discard();
  // A link to a file is written through: the file it names changes.
  path_ = given;
  std::error_code ec;
  if (std::filesystem::is_symlink(given, ec)) {
    std::filesystem::path real = std::filesystem::canonical(given, ec);
    if (!ec) path_ = real.string();
  }
  replace_read_only_ = replace_read_only;
  replacing_ = ::stat(path_.c_str(), &old_) == 0;
  if (replacing_ && S_ISREG(old_.st_mode) && is_read_only(old_) && !replace_read_only) return std::string(kReadOnly);
  std::filesystem::path target(path_);
  std::filesystem::path folder = target.parent_path();
  temp_ = (folder / temporary_name(target.filename().string(), folder_name_limit(folder.string()))).string();
  fd_ = create_temporary(temp_, replacing_ ? 0600 : 0666);
  if (fd_ < 0) {
    int err = errno;
    temp_.clear();
    return error_text(err);
  }
  size_ = 0;
  return std::nullopt;
}

std::optional<std::string> AtomicFile::write(const uint8_t* data, size_t size) {
  if (fd_ < 0) return error_text(EBADF);
  if (int err = write_all(fd_, data, size)) return error_text(err);
  size_ += size;
  return std::nullopt;
}

std::optional<std::string> AtomicFile::commit(const std::atomic<bool>* abandoned) {
  auto gone = [abandoned] { return abandoned && abandoned->load(std::memory_order_acquire); };
  if (fd_ < 0) return error_text(EBADF);
  int err = gone() ? ECANCELED : 0;
  if (!err && ::fsync(fd_) != 0) err = errno;
  // A file with other names keeps them all, and one whose owner cannot be
  // kept keeps it: either is written where it is. Any other overwrite keeps
  // the old file's owner and mode.
  bool in_place = replacing_ && S_ISREG(old_.st_mode) && old_.st_nlink > 1;
  if (!err && !in_place && replacing_ && S_ISREG(old_.st_mode)) {
    struct stat made {};
    if (::fstat(fd_, &made) == 0 && (made.st_uid != old_.st_uid || made.st_gid != old_.st_gid) &&
        ::fchown(fd_, old_.st_uid, old_.st_gid) != 0)
      in_place = true;
    else if (::fchmod(fd_, old_.st_mode & 07777) != 0)
      err = errno;
  }
  if (!err && gone()) err = ECANCELED;
  if (!err && in_place) err = write_in_place(path_, old_, fd_, size_);
  if (!err && !in_place && ::close(fd_) != 0) err = errno;
  if (!err && !in_place) {
    fd_ = -1;
    if (::rename(temp_.c_str(), path_.c_str()) != 0) err = errno;
    if (!err) temp_.clear();
  }
  discard();
  return err ? std::optional<std::string>(error_text(err)) : std::nullopt;
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

std::optional<std::string> write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                                 const std::atomic<bool>* abandoned, bool replace_read_only) {
  auto gone = [abandoned] { return abandoned && abandoned->load(std::memory_order_acquire); };
  AtomicFile file;
  if (auto failure = file.open(path, replace_read_only)) return failure;
  for (size_t done = 0; done < bytes.size();) {
    if (gone()) return error_text(ECANCELED);
    size_t n = std::min(bytes.size() - done, kWritePiece);
    if (auto failure = file.write(bytes.data() + done, n)) return failure;
    done += n;
  }
  return file.commit(abandoned);
}

}  // namespace kernwell
