/*
 * Implements package storage and executable replacement on POSIX. TempFileSink streams downloaded
 * chunks into a file that is unlinked as soon as it is created. finish hands its descriptor to a
 * MappedPackage, which maps the whole file read-only and keeps the descriptor until it is
 * destroyed. ExecutableReplacer writes the package into a hidden sibling of the target, gives it
 * the target's permissions without set-user-id or set-group-id, then syncs, closes and renames it
 * over the target. Every failure throws UpdateError with the system's message.
 */
#include "posix_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace kernwell::update {

namespace {

std::string system_text(int err) { return std::error_code(err, std::system_category()).message(); }

// write may accept fewer bytes than asked, so this loops, advancing the pointer and shrinking the
// count by what was written. An interrupted call (EINTR) is retried; any other error throws.
void write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw UpdateError(system_text(errno));
    data += n;
    size -= static_cast<size_t>(n);
  }
}

class MappedPackage : public Package {
 public:
  // Takes ownership of fd: on success the destructor closes it, and on a failed mmap it is closed
  // here before the throw. A zero-length file is never mapped, so bytes() then gives an empty span
  // with a null pointer.
  MappedPackage(int fd, size_t size) : fd_(fd), size_(size) {
    if (size_ == 0) return;
    void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (map == MAP_FAILED) {
      int err = errno;
      ::close(fd_);
      throw UpdateError(system_text(err));
    }
    map_ = static_cast<const uint8_t*>(map);
  }
  ~MappedPackage() override {
    if (map_) ::munmap(const_cast<uint8_t*>(map_), size_);
    ::close(fd_);
  }
  std::span<const uint8_t> bytes() const override { return {map_, size_}; }

 private:
  int fd_;
  size_t size_;
  const uint8_t* map_ = nullptr;
};

}  // namespace

// mkostemp fills in the six X's with a unique name and creates and opens that file; unlinking it
// at once leaves it reachable only through fd_.
TempFileSink::TempFileSink(const std::filesystem::path& folder) {
  std::string pattern = (folder / "package-XXXXXX").string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throw UpdateError(system_text(errno));
  ::unlink(pattern.c_str());
}

TempFileSink::~TempFileSink() {
  if (fd_ >= 0) ::close(fd_);
}

void TempFileSink::write(const uint8_t* data, size_t size) {
  if (fd_ < 0) throw UpdateError("the package is already finished");
  write_all(fd_, data, size);
}

// The size comes from fstat, not from a count of written bytes. fd_ becomes -1 before the package
// is built, so this sink no longer closes the descriptor and any later write or finish throws.
std::shared_ptr<const Package> TempFileSink::finish() {
  if (fd_ < 0) throw UpdateError("the package is already finished");
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw UpdateError(system_text(errno));
  int fd = fd_;
  fd_ = -1;
  return std::make_shared<MappedPackage>(fd, static_cast<size_t>(st.st_size));
}

void ExecutableReplacer::install(const Package& package) {
  std::span<const uint8_t> bytes = package.bytes();
  if (bytes.empty()) throw UpdateError("the package is empty");
  if (target_.empty() || target_.filename().empty()) throw UpdateError("the running executable could not be found");
  std::filesystem::path folder = target_.parent_path();
  // The temporary sits in the target's own folder so the rename stays on one file system and
  // replaces the target in one step; the leading dot hides it.
  std::string temp = (folder / ("." + target_.filename().string() + ".new-XXXXXX")).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw UpdateError(system_text(errno));
  try {
    write_all(fd, bytes.data(), bytes.size());
    mode_t mode = 0755;
    struct stat st {};
    // Keeps the target's permission bits and adds owner execute, so 0644 becomes 0744; when the
    // target cannot be stat'ed, 0755 is used.
    if (::stat(target_.c_str(), &st) == 0) mode = (st.st_mode & 07777) | S_IXUSR;
    if (::fchmod(fd, mode & ~static_cast<mode_t>(S_ISUID | S_ISGID)) != 0) throw UpdateError(system_text(errno));
    if (::fsync(fd) != 0) throw UpdateError(system_text(errno));
    // errno is captured before fd is cleared, so the catch block never closes the descriptor a
    // second time.
    int err = ::close(fd) != 0 ? errno : 0;
    fd = -1;
    if (err) throw UpdateError(system_text(err));
    if (::rename(temp.c_str(), target_.c_str()) != 0) throw UpdateError(system_text(errno));
  } catch (...) {
    // Removes the partly written temporary on any failure, including a failed rename.
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  // The rename itself lasts once the folder is synced.
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace kernwell::update
