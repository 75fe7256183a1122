/*
 * Implements the update flow on top of the injected network, storage and installer. UpdateService
 * builds a fresh Updater for each look; check fetches the manifest under a size cap, and download
 * verifies the signature envelope and its binding before fetching the package into a sink, then
 * checks the file signature. Verified packages go into the shared PendingSlot, whose single mutex
 * serialises every read, put and take, and a throwing modify leaves it unusable for good. apply
 * and install_at_quit take the waiting release out before installing, so no lock is held during an
 * install. UpdateLoop runs look_once on its own thread between semaphore waits.
 */
#include "updater.h"

namespace kernwell::update {

// Moves the collected bytes into a new package that no longer depends on this sink; the clear
// turns the moved-from vector back into a known empty state.
std::shared_ptr<const Package> MemoryPackage::finish() {
  auto whole = std::make_shared<MemoryPackage>();
  whole->bytes_ = std::move(bytes_);
  bytes_.clear();
  return whole;
}

// The slot.

std::optional<std::string> PendingSlot::waiting_version() const {
  std::lock_guard lock(mutex_);
  if (unusable_ || !waiting_) return std::nullopt;
  return waiting_->release.version;
}

std::optional<Version> PendingSlot::waiting_number() const {
  std::lock_guard lock(mutex_);
  if (unusable_ || !waiting_) return std::nullopt;
  return waiting_->release.number;
}

bool PendingSlot::put(Waiting w) {
  std::lock_guard lock(mutex_);
  if (unusable_) return false;
  waiting_ = std::move(w);
  return true;
}

bool PendingSlot::put_if_newer(Waiting w) {
  std::lock_guard lock(mutex_);
  if (unusable_) return false;
  // Equal versions are refused as well as older ones, so storing the same release again never
  // replaces the one already waiting.
  if (waiting_ && waiting_->release.number >= w.release.number) return false;
  waiting_ = std::move(w);
  return true;
}

// An unusable slot reports unusable and gives nothing out; an empty one reports empty. The reset
// is needed because a moved-from optional still holds a value.
PendingSlot::Taken PendingSlot::take() {
  std::lock_guard lock(mutex_);
  Taken out;
  if (unusable_) {
    out.state = State::unusable;
  } else if (waiting_) {
    out.state = State::waiting;
    out.waiting = std::move(waiting_);
    waiting_.reset();
  }
  return out;
}

// After change throws, every later put, take and modify sees unusable_, and waiting_ stays as
// change left it.
void PendingSlot::modify(const std::function<void(std::optional<Waiting>&)>& change) {
  std::lock_guard lock(mutex_);
  if (unusable_) throw UpdateError("busy");
  try {
    change(waiting_);
  } catch (...) {
    unusable_ = true;
    throw;
  }
}

bool PendingSlot::usable() const {
  std::lock_guard lock(mutex_);
  return !unusable_;
}

// The updater.

namespace {

// Only 2xx statuses count as success; redirects and everything else are failures.
bool success(int status) { return status >= 200 && status <= 299; }

}  // namespace

Updater::Updater(UpdaterConfig config, Fetcher& fetcher, SinkFactory sinks)
    : config_(std::move(config)), fetcher_(fetcher), sinks_(std::move(sinks)) {
  // All of this is validated up front, so check and download can rely on a parsed key and a known
  // current_.
  if (config_.endpoint.empty() || config_.public_key.empty())
    throw UpdateError("the build has no update endpoint or public key");
  if (!is_https_url(config_.endpoint)) throw UpdateError("the update endpoint is not an https address");
  key_ = parse_public_key(config_.public_key);
  auto current = parse_version(config_.current_version);
  if (!current) throw UpdateError("the running version is not three numbers");
  current_ = *current;
  // Without a sink factory, packages are kept in memory.
  if (!sinks_) sinks_ = [] { return std::make_unique<MemoryPackage>(); };
}

std::optional<Release> Updater::check() {
  std::string text;
  int status = 0;
  // head rejects a non-2xx status and an announced length over manifest_cap before any body
  // arrives; body enforces the cap on the running total as well, because the length may not be
  // announced.
  fetcher_.get(config_.endpoint, {
      [&](int s, std::optional<uint64_t> length) {
        status = s;
        if (!success(s)) throw UpdateError("Manifest request failed with status: " + std::to_string(s));
        if (length && *length > config_.manifest_cap) throw UpdateError("the manifest is too large");
      },
      [&](const uint8_t* data, size_t size) {
        if (text.size() + size > config_.manifest_cap) throw UpdateError("the manifest is too large");
        text.append(reinterpret_cast<const char*>(data), size);
      },
  });
  // Checked again after get returns, because status stays 0 when head was never called.
  if (!success(status)) throw UpdateError("Manifest request failed with status: " + std::to_string(status));
  Release release = parse_manifest(text, config_.target);
  // A release equal to the running version is not an update: 0.4.2 against a running 0.4.2 gives
  // nothing.
  if (release.number <= current_) return std::nullopt;
  return release;
}

std::shared_ptr<const Package> Updater::download(const Release& release) {
  // The envelope and its trusted comment are checked before any package byte is fetched. A
  // signature by another key, or one naming another product, version or target, is refused without
  // downloading.
  if (!is_https_url(release.url)) throw UpdateError("the package's address is not an https address");
  Signature sig = parse_signature(release.signature);
  check_signature_envelope(sig, key_);
  Binding binding = parse_binding(sig.trusted_comment);
  if (binding.product != config_.product) throw UpdateError("the package is signed for another product");
  if (binding.version != release.version)
    throw UpdateError("the package is signed as version " + binding.version + ", not " + release.version);
  // The target may be named with or without its kind, for example "linux-x86_64" or
  // "linux-x86_64-bin".
  if (binding.target != config_.target.name() && binding.target != config_.target.name_with_kind())
    throw UpdateError("the package is signed for " + binding.target + ", not " + config_.target.name());
  auto signed_version = parse_version(binding.version);
  // The version in the signed comment must itself be newer, not only the manifest's.
  if (!signed_version || *signed_version <= current_) throw UpdateError("the package is not newer than this version");

  std::unique_ptr<PackageSink> sink = sinks_();
  FileHash hash;
  uint64_t received = 0;
  std::optional<uint64_t> announced;
  int status = 0;
  fetcher_.get(release.url, {
      [&](int s, std::optional<uint64_t> length) {
        status = s;
        if (!success(s)) throw UpdateError("Download request failed with status: " + std::to_string(s));
        if (length && *length > config_.package_cap) throw UpdateError("the package is larger than allowed");
        announced = length;
      },
      [&](const uint8_t* data, size_t size) {
        // Written as a subtraction so received + size cannot wrap; received never exceeds
        // package_cap, so the difference cannot underflow. With a cap of 100 and 90 received, a
        // chunk of 11 is refused and a chunk of 10 is accepted.
        if (size > config_.package_cap - received) throw UpdateError("the package is larger than allowed");
        received += size;
        // Only the prehashed form needs the streamed hash; the legacy form is checked over the
        // whole stored bytes after finish.
        if (sig.prehashed) hash.update(data, size);
        sink->write(data, size);
      },
  });
  if (!success(status)) throw UpdateError("Download request failed with status: " + std::to_string(status));
  // A server that announces 500 bytes and sends 400 is refused here even when get itself did not
  // throw.
  if (announced && *announced != received) throw UpdateError("the package arrived cut short");
  std::shared_ptr<const Package> package = sink->finish();
  // Refuses a sink whose finished package holds a different number of bytes than were received.
  if (package->bytes().size() != received) throw UpdateError("the package could not be kept whole");
  std::array<uint8_t, 64> digest = hash.finish();
  // The digest is passed only for the prehashed form; the legacy form is checked against the
  // package bytes alone.
  check_file_signature(sig, key_, package->bytes(), sig.prehashed ? &digest : nullptr);
  return package;
}

// The service.

UpdateService::UpdateService(UpdaterConfig config, std::shared_ptr<Fetcher> fetcher, Updater::SinkFactory sinks,
                             std::shared_ptr<Installer> installer, std::shared_ptr<PendingSlot> slot)
    : config_(std::move(config)),
      fetcher_(std::move(fetcher)),
      sinks_(std::move(sinks)),
      installer_(std::move(installer)),
      slot_(std::move(slot)) {}

// A new Updater is built from the stored configuration on every look, so a configuration error
// shows up as no_updater each time and nothing from an earlier look carries over.
LookOutcome UpdateService::look_once(std::string* error) {
  std::optional<Updater> updater;
  try {
    updater.emplace(config_, *fetcher_, sinks_);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return LookOutcome::no_updater;
  }
  try {
    std::optional<Release> release = updater->check();
    if (!release) return LookOutcome::up_to_date;
    // The same version (or an older one) is never downloaded while one waits.
    if (auto waiting = slot_->waiting_number(); waiting && *waiting >= release->number)
      return LookOutcome::already_waiting;
    // The download runs without the slot's lock, so another package may be stored meanwhile;
    // put_if_newer then decides between stored and dropped.
    auto package = updater->download(*release);
    return slot_->put_if_newer(Waiting{std::move(*release), std::move(package)}) ? LookOutcome::stored
                                                                                 : LookOutcome::dropped;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return LookOutcome::failed;
  }
}

ApplyOutcome UpdateService::apply() {
  // Taking the release out first means the install runs without the slot's lock, and a concurrent
  // apply or install_at_quit finds nothing waiting instead of installing it twice.
  PendingSlot::Taken taken = slot_->take();
  if (taken.state == PendingSlot::State::unusable) return {ApplyOutcome::busy, "busy"};
  if (!taken.waiting) return {ApplyOutcome::nothing_waiting, {}};
  std::string text;
  try {
    installer_->install(*taken.waiting->package);
    return {ApplyOutcome::installed, {}};
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "unknown failure";
  }
  // It waits again, unless a newer release arrived meanwhile.
  slot_->put_if_newer(std::move(*taken.waiting));
  return {ApplyOutcome::failed, kInstallFailedPrefix + text};
}

// Unlike apply, a failed install is not put back. An unusable slot also returns false, because
// take then gives back no waiting release.
bool UpdateService::install_at_quit() {
  PendingSlot::Taken taken = slot_->take();
  if (!taken.waiting) return false;
  try {
    installer_->install(*taken.waiting->package);
    return true;
  } catch (...) {
    return false;
  }
}

// The loop.

UpdateLoop::UpdateLoop(std::shared_ptr<UpdateService> service, Delays delays,
                       std::function<void(LookOutcome, const std::string&)> observe)
    : service_(std::move(service)), delays_(delays), observe_(std::move(observe)) {
  // The thread uses this; the destructor joins it before any member is destroyed, so the members
  // it reads stay alive.
  thread_ = std::thread([this] {
    if (!wait(delays_.first)) return;
    for (;;) {
      std::string error;
      LookOutcome outcome = service_->look_once(&error);
      if (observe_) observe_(outcome, error);
      if (!wait(delays_.between)) return;
    }
  });
}

UpdateLoop::~UpdateLoop() {
  // The release wakes a wait in progress, or makes the next wait end at once with false.
  stop_.release();
  if (thread_.joinable()) thread_.join();
}

bool UpdateLoop::wait(std::chrono::milliseconds delay) {
  // True when the delay passed; false when the loop was asked to stop.
  if (stop_.try_acquire_for(delay)) {
    // The count is put back so the stop signal stays set instead of being used up by this wait.
    stop_.release();
    return false;
  }
  return true;
}

}  // namespace kernwell::update
