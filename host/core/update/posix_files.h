// The updater's files on POSIX systems: a downloaded package kept in a private,
// unlinked temporary file, and putting a new executable in place of the
// running one by writing it beside it and renaming it over atomically.
#pragma once

#include <filesystem>

#include "updater.h"

namespace kernwell::update {

/// Writes a package into a new file in `folder` that only this process can
/// reach: created with mode 0600 and unlinked at once, so nothing is left
/// behind. The finished package is mapped, not read into memory.
class TempFileSink : public PackageSink {
 public:
  explicit TempFileSink(const std::filesystem::path& folder);
  ~TempFileSink() override;
  void write(const uint8_t* data, size_t size) override;
  std::shared_ptr<const Package> finish() override;

 private:
  int fd_ = -1;
};

/// Replaces the executable at `target` with a package: the bytes go into a
/// temporary file in the same folder, made executable and synced, which is
/// then renamed over the target. Failures carry the system's text.
class ExecutableReplacer : public Installer {
 public:
  explicit ExecutableReplacer(std::filesystem::path target) : target_(std::move(target)) {}
  void install(const Package& package) override;

 private:
  std::filesystem::path target_;
};

}  // namespace kernwell::update
