// The updater's logic: build from the configuration, check the manifest,
// download a package while its signature is checked, keep it waiting in the
// pending-update slot, and put it in place on request or at quit. The network,
// the package's storage and the installing are given from outside, so the
// platform supplies them and tests can supply fakes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <semaphore>
#include <thread>

#include "manifest.h"
#include "minisign.h"
#include "version.h"

namespace kernwell::update {

/// A downloaded package, whole.
class Package {
 public:
  virtual ~Package() = default;
  virtual std::span<const uint8_t> bytes() const = 0;
};

/// Where a package goes while it arrives. `finish` hands back the whole package.
class PackageSink {
 public:
  virtual ~PackageSink() = default;
  virtual void write(const uint8_t* data, size_t size) = 0;  // throws UpdateError
  virtual std::shared_ptr<const Package> finish() = 0;      // throws UpdateError
};

/// A package kept in memory (for small packages and tests).
class MemoryPackage : public Package, public PackageSink {
 public:
  std::span<const uint8_t> bytes() const override { return bytes_; }
  void write(const uint8_t* data, size_t size) override { bytes_.insert(bytes_.end(), data, data + size); }
  std::shared_ptr<const Package> finish() override;
  std::vector<uint8_t> bytes_;
};

/// The network. `get` answers the status and announced length first (`head`
/// may throw to stop), then the body in chunks (`body` may throw to stop), and
/// throws UpdateError on a transport failure or a body cut short.
class Fetcher {
 public:
  struct Receiver {
    std::function<void(int status, std::optional<uint64_t> length)> head;
    std::function<void(const uint8_t* data, size_t size)> body;
  };
  virtual ~Fetcher() = default;
  virtual void get(const std::string& url, const Receiver& receiver) = 0;
};

/// Puts a package in place; throws UpdateError (or any std::exception) with
/// the system's text.
class Installer {
 public:
  virtual ~Installer() = default;
  virtual void install(const Package& package) = 0;
};

struct UpdaterConfig {
  std::string endpoint;
  std::string public_key;
  std::string product = "kernwell";
  Target target = this_target();
  std::string current_version;
  uint64_t package_cap = uint64_t{1} << 30;  // 1 GiB
  uint64_t manifest_cap = uint64_t{1} << 20;
};

/// One release found and, once downloaded, its verified package.
struct Waiting {
  Release release;
  std::shared_ptr<const Package> package;
};

/// The pending-update slot: nothing, or one waiting release, behind one lock.
/// The lock is held only while the slot is read, put or taken. A holder that
/// fails while holding it leaves the slot unusable.
class PendingSlot {
 public:
  enum class State { empty, waiting, unusable };
  struct Taken {
    State state = State::empty;
    std::optional<Waiting> waiting;
  };

  /// The waiting release's version; nothing when empty or unusable.
  std::optional<std::string> waiting_version() const;
  std::optional<Version> waiting_number() const;
  /// Puts `w` in, replacing what waits; false when the slot is unusable.
  bool put(Waiting w);
  /// Puts `w` in unless what waits is as new or newer; false when not put.
  bool put_if_newer(Waiting w);
  /// Takes what waits out, leaving the slot empty.
  Taken take();
  /// Runs `change` on the slot's content under the lock; if it throws, the
  /// slot is unusable from then on and the exception goes on.
  void modify(const std::function<void(std::optional<Waiting>&)>& change);
  bool usable() const;

 private:
  mutable std::mutex mutex_;
  std::optional<Waiting> waiting_;
  bool unusable_ = false;
};

class Updater {
 public:
  using SinkFactory = std::function<std::unique_ptr<PackageSink>()>;
  /// Fails without an https endpoint or a readable public key, or when the
  /// running version is not three numbers.
  Updater(UpdaterConfig config, Fetcher& fetcher, SinkFactory sinks);

  /// The release for this target when it is newer than the running version.
  std::optional<Release> check();
  /// The release's package, verified: the signature is by the configured key,
  /// its trusted comment names this product, the release's version and this
  /// target, and it holds for the bytes. Throws UpdateError.
  std::shared_ptr<const Package> download(const Release& release);

  const UpdaterConfig& config() const { return config_; }

 private:
  UpdaterConfig config_;
  Fetcher& fetcher_;
  SinkFactory sinks_;
  PublicKey key_;
  Version current_;
};

/// What one look of the loop came to (for tests and the log; nothing is shown).
enum class LookOutcome { no_updater, failed, up_to_date, already_waiting, stored, dropped };

/// What update_apply came to.
struct ApplyOutcome {
  enum Kind { nothing_waiting, installed, busy, failed } kind = nothing_waiting;
  std::string message;  // for failed: "the new version couldn't be put in place: " + the installer's text
};

/// The update service the host drives: one look, apply, and the install at quit.
class UpdateService {
 public:
  UpdateService(UpdaterConfig config, std::shared_ptr<Fetcher> fetcher, Updater::SinkFactory sinks,
                std::shared_ptr<Installer> installer, std::shared_ptr<PendingSlot> slot);

  /// Build, check, compare with what waits, download, store. Never throws.
  LookOutcome look_once(std::string* error = nullptr);
  /// Takes the waiting release out and installs it; on failure it waits again.
  ApplyOutcome apply();
  /// Installs what waits at quit; failures are ignored.
  bool install_at_quit();

  PendingSlot& slot() { return *slot_; }

 private:
  UpdaterConfig config_;
  std::shared_ptr<Fetcher> fetcher_;
  Updater::SinkFactory sinks_;
  std::shared_ptr<Installer> installer_;
  std::shared_ptr<PendingSlot> slot_;
};

/// The update loop on a thread of its own: the first look after `first`, then
/// one `between` after each look ends. Destroying it stops and joins it.
class UpdateLoop {
 public:
  struct Delays {
    std::chrono::milliseconds first{8000};
    std::chrono::milliseconds between{1800000};
  };
  UpdateLoop(std::shared_ptr<UpdateService> service, Delays delays,
             std::function<void(LookOutcome, const std::string&)> observe = {});
  ~UpdateLoop();
  UpdateLoop(const UpdateLoop&) = delete;
  UpdateLoop& operator=(const UpdateLoop&) = delete;

 private:
  bool wait(std::chrono::milliseconds delay);
  std::shared_ptr<UpdateService> service_;
  Delays delays_;
  std::function<void(LookOutcome, const std::string&)> observe_;
  std::binary_semaphore stop_{0};  // released once to stop: the slot's lock stays the only lock
  std::thread thread_;
};

inline constexpr const char* kInstallFailedPrefix = "the new version couldn't be put in place: ";

}  // namespace kernwell::update
