/*
 * Tests UpdateService, PendingSlot and UpdateLoop against in-memory fakes: FakeFetcher serves
 * fixed answers by URL and counts requests, FakeInstaller records installed bytes or throws a set
 * failure, and Rig wires them with a libsodium test key into a service aimed at kEndpoint.
 * Rig::publish signs a package body, serves it and serves a manifest naming it, so each test
 * arranges the remote side before calling look_once, which fetches the manifest, downloads,
 * verifies and stores into the slot. apply and install_at_quit then take from that slot and hand
 * the package to the installer. The last tests swap in TempFileSink and ExecutableReplacer to run
 * on real files.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "update/posix_files.h"
#include "update/updater.h"
#include "update_test_support.h"

using namespace kernwell::update;
using namespace update_test;

namespace {

// Every Rig config points here; the host is never resolved, since FakeFetcher matches URLs as
// strings.
const char* kEndpoint = "https://updates.test/downloads/latest.json";

// Serves fixed answers by address and counts what was asked.
class FakeFetcher : public Fetcher {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::optional<uint64_t> length;  // announced; the body's size when unset
    bool cut = false;                // the connection drops after half the body
  };
  void serve(const std::string& url, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[url] = std::move(a);
  }
  int asked(const std::string& url) {
    std::lock_guard lock(mutex_);
    return counts_[url];
  }
  // The request is counted before the lookup, so unanswered addresses still count; the answer is
  // copied out under the lock and delivered without it. The body goes out in chunks of at most
  // 1000 bytes, so a 3020-byte body arrives as 1000, 1000, 1000 and 20; with cut set, only the
  // first half is sent before the throw.
  void get(const std::string& url, const Receiver& r) override {
    Answer a;
    {
      std::lock_guard lock(mutex_);
      ++counts_[url];
      auto it = answers_.find(url);
      if (it == answers_.end()) throw UpdateError("could not connect");
      a = it->second;
    }
    r.head(a.status, a.length ? a.length : std::optional<uint64_t>(a.body.size()));
    size_t end = a.cut ? a.body.size() / 2 : a.body.size();
    for (size_t at = 0; at < end; at += 1000)
      r.body(reinterpret_cast<const uint8_t*>(a.body.data()) + at, std::min<size_t>(1000, end - at));
    if (a.cut) throw UpdateError("Connection terminated unexpectedly");
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> counts_;
};

class FakeInstaller : public Installer {
 public:
  // A set failure throws with exactly its text; the service adds its own prefix, as the install
  // tests expect.
  void install(const Package& p) override {
    std::lock_guard lock(mutex);
    if (failure) throw UpdateError(*failure);
    installed.emplace_back(p.bytes().begin(), p.bytes().end());
  }
  std::mutex mutex;
  std::optional<std::string> failure;
  std::vector<std::string> installed;
};

struct Rig {
  SodiumKey key;
  std::shared_ptr<FakeFetcher> fetcher = std::make_shared<FakeFetcher>();
  std::shared_ptr<FakeInstaller> installer = std::make_shared<FakeInstaller>();
  std::shared_ptr<PendingSlot> slot = std::make_shared<PendingSlot>();
  UpdaterConfig config;
  std::shared_ptr<UpdateService> service;

  // The default cap of 1 << 30 bytes is far above any test package, so only the cap test meets it.
  explicit Rig(uint64_t cap = uint64_t{1} << 30) {
    config.endpoint = kEndpoint;
    config.public_key = base64(key.public_file());
    config.target = Target{"linux", "x86_64", "bin"};
    config.current_version = "0.4.1";
    config.package_cap = cap;
    service = std::make_shared<UpdateService>(config, fetcher, nullptr, installer, slot);
  }

  static std::string package_url(const std::string& version) { return "https://updates.test/kernwell-" + version; }
  // Each body is a little over 3000 bytes, above the 2000-byte cap used in the cap test.
  static std::string package_body(const std::string& version) { return "executable of " + version + std::string(3000, '.'); }

  /// Publishes a release: its package, signed (the trusted comment as given),
  /// and a manifest naming it.
  void publish(const std::string& version, std::optional<std::string> comment = std::nullopt,
               std::optional<std::string> body = std::nullopt, std::optional<std::string> url = std::nullopt,
               bool prehashed = true) {
    std::string bytes = body.value_or(package_body(version));
    std::string where = url.value_or(package_url(version));
    // The default trusted comment "kernwell <version> linux-x86_64" is the binding the service
    // checks; prehashed false gives the legacy signature form.
    std::string signature =
        key.sign(bytes_of(bytes), comment.value_or("kernwell " + version + " linux-x86_64"), prehashed);
    fetcher->serve(where, {200, bytes});
    // This manifest names the package under linux-x86_64 in the platforms map, without the kind.
    std::string manifest = R"({"version": ")" + version + R"(", "notes": "", "platforms": {"linux-x86_64": {"url": ")" +
                           where + R"(", "signature": ")" + base64(signature) + R"("}}})";
    // Publishing again replaces the manifest, so the next look sees only the latest publish.
    fetcher->serve(kEndpoint, {200, manifest});
  }
};

}  // namespace

TEST(UpdateService, NothingNewerMeansNothingDownloaded) {
  // An equal version and older ones all count as up to date, and the package URL is never asked.
  for (const char* version : {"0.4.1", "0.4.0", "0.3.9"}) {
    Rig rig;
    rig.publish(version);
    EXPECT_EQ(rig.service->look_once(), LookOutcome::up_to_date) << version;
    EXPECT_EQ(rig.fetcher->asked(Rig::package_url(version)), 0);
    EXPECT_EQ(rig.slot->waiting_version(), std::nullopt);
  }
}

TEST(UpdateService, ANewerReleaseIsDownloadedOnceHoweverManyLooks) {
  Rig rig;
  rig.publish("0.10.0");  // numerically after 0.4.1 and 0.9.x
  EXPECT_EQ(rig.service->look_once(), LookOutcome::stored);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.service->look_once(), LookOutcome::already_waiting);
  // Each look fetches the manifest, 1 + 5 = 6 times, while the package is downloaded only once.
  EXPECT_EQ(rig.fetcher->asked(kEndpoint), 6);
  EXPECT_EQ(rig.fetcher->asked(Rig::package_url("0.10.0")), 1);
  EXPECT_EQ(rig.slot->waiting_version(), "0.10.0");
}

TEST(UpdateService, ANewerReleaseReplacesTheWaitingOneAndAnOlderOneDoesNot) {
  Rig rig;
  rig.publish("0.5.0");
  EXPECT_EQ(rig.service->look_once(), LookOutcome::stored);
  rig.publish("0.6.0");
  EXPECT_EQ(rig.service->look_once(), LookOutcome::stored);
  EXPECT_EQ(rig.slot->waiting_version(), "0.6.0");
  rig.publish("0.5.0");  // the manifest went back
  // The older release is neither downloaded again nor stored: its package was asked once, by the
  // first look, and 0.6.0 stays waiting.
  EXPECT_EQ(rig.service->look_once(), LookOutcome::already_waiting);
  EXPECT_EQ(rig.fetcher->asked(Rig::package_url("0.5.0")), 1);
  EXPECT_EQ(rig.slot->waiting_version(), "0.6.0");
  EXPECT_EQ(rig.service->apply().kind, ApplyOutcome::installed);
  ASSERT_EQ(rig.installer->installed.size(), 1u);
  EXPECT_EQ(rig.installer->installed[0], Rig::package_body("0.6.0"));
}

// Each case arranges one way a look can go wrong and expects failed, the exact error text and an
// empty slot.
TEST(UpdateService, RefusedDownloadsLeaveNothingWaiting) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> arrange;
    std::string error;
  } cases[] = {
      {"bad signature",
       [](Rig& r) {
         r.publish("0.5.0");
         // Serving the body one byte longer after publishing leaves the manifest intact while the
         // signature no longer matches.
         r.fetcher->serve(Rig::package_url("0.5.0"), {200, Rig::package_body("0.5.0") + "!"});
       },
       "the package's signature does not verify"},
      {"legacy form, bad signature",
       [](Rig& r) {
         r.publish("0.5.0", std::nullopt, std::nullopt, std::nullopt, false);
         std::string body = Rig::package_body("0.5.0");
         body[10] = 'X';
         r.fetcher->serve(Rig::package_url("0.5.0"), {200, body});
       },
       "the package's signature does not verify"},
      {"wrong key",
       [](Rig& r) {
         SodiumKey stranger;
         std::string body = Rig::package_body("0.5.0");
         r.fetcher->serve(Rig::package_url("0.5.0"), {200, body});
         // A flat manifest whose signature comes from a second SodiumKey, which the service
         // refuses as another key.
         r.fetcher->serve(kEndpoint, {200, R"({"version": "0.5.0", "url": ")" + Rig::package_url("0.5.0") +
                                               R"(", "signature": ")" +
                                               base64(stranger.sign(bytes_of(body), "kernwell 0.5.0 linux-x86_64")) +
                                               R"("})"});
       },
       "the package was signed with another key"},
      {"no binding comment",
       [](Rig& r) { r.publish("0.5.0", "timestamp:1735689600\tfile:kernwell\thashed"); },
       "the package is signed for another product"},
      {"a comment of two words", [](Rig& r) { r.publish("0.5.0", "kernwell 0.5.0"); },
       "the signature does not name the product, version and target"},
      {"replayed older package",
       [](Rig& r) {
         // A genuine 0.4.0 package and signature served as if it were 0.9.0.
         r.publish("0.9.0", "kernwell 0.4.0 linux-x86_64", Rig::package_body("0.4.0"));
       },
       "the package is signed as version 0.4.0, not 0.9.0"},
      {"another target", [](Rig& r) { r.publish("0.5.0", "kernwell 0.5.0 windows-x86_64"); },
       "the package is signed for windows-x86_64, not linux-x86_64"},
      {"another product", [](Rig& r) { r.publish("0.5.0", "otherapp 0.5.0 linux-x86_64"); },
       "the package is signed for another product"},
      {"http package",
       [](Rig& r) { r.publish("0.5.0", std::nullopt, std::nullopt, "http://updates.test/kernwell-0.5.0"); },
       "the package's address is not an https address"},
      {"status 500",
       [](Rig& r) {
         r.publish("0.5.0");
         r.fetcher->serve(Rig::package_url("0.5.0"), {500, "oops"});
       },
       "Download request failed with status: 500"},
      {"truncated body",
       [](Rig& r) {
         r.publish("0.5.0");
         // cut sends half the body and then throws, as a dropped connection would.
         r.fetcher->serve(Rig::package_url("0.5.0"), {200, Rig::package_body("0.5.0"), std::nullopt, true});
       },
       "Connection terminated unexpectedly"},
      {"shorter than announced",
       [](Rig& r) {
         r.publish("0.5.0");
         std::string body = Rig::package_body("0.5.0");
         // The head announces the full body size, but only 100 bytes arrive.
         r.fetcher->serve(Rig::package_url("0.5.0"), {200, body.substr(0, 100), body.size()});
       },
       "the package arrived cut short"},
      {"manifest status 404", [](Rig& r) { r.fetcher->serve(kEndpoint, {404, "no"}); },
       "Manifest request failed with status: 404"},
      {"no network", [](Rig&) {}, "could not connect"},
  };
  for (const Case& c : cases) {
    Rig rig;
    c.arrange(rig);
    std::string error;
    EXPECT_EQ(rig.service->look_once(&error), LookOutcome::failed) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(rig.slot->waiting_version(), std::nullopt) << c.name;
  }
}

TEST(UpdateService, APackageOverTheCapIsRefusedBeforeItIsReadWhole) {
  Rig rig(2000);  // packages are 3000-odd bytes
  rig.publish("0.5.0");
  std::string error;
  EXPECT_EQ(rig.service->look_once(&error), LookOutcome::failed);
  // Here the head announces a little over 3000 bytes, so the announced length alone refuses the
  // package.
  EXPECT_EQ(error, "the package is larger than allowed");

  // Without an announced length, the count stops it as it arrives.
  struct Counting : Fetcher {
    std::shared_ptr<FakeFetcher> inner;
    size_t delivered = 0;
    // Drops the announced length from every head and counts package bytes that reached the
    // service, leaving manifest bytes out.
    void get(const std::string& url, const Receiver& r) override {
      Receiver counting{[&](int s, std::optional<uint64_t>) { r.head(s, std::nullopt); },
                        [&](const uint8_t* d, size_t n) {
                          r.body(d, n);
                          // The count is added only after r.body returns, so a chunk the service
                          // refuses by throwing is not counted.
                          if (url != kEndpoint) delivered += n;
                        }};
      inner->get(url, counting);
    }
  };
  auto counting = std::make_shared<Counting>();
  counting->inner = rig.fetcher;
  UpdateService service(rig.config, counting, nullptr, rig.installer, rig.slot);
  EXPECT_EQ(service.look_once(&error), LookOutcome::failed);
  EXPECT_EQ(error, "the package is larger than allowed");
  // At 1000 bytes a chunk, at most two chunks may be taken in full before the cap stops the
  // download.
  EXPECT_LE(counting->delivered, 2000u);
}

// An empty endpoint, an empty key, an http endpoint and a key that does not parse each give
// no_updater, and none of the four asks for the manifest.
TEST(UpdateService, WithoutEndpointOrKeyNothingIsLookedFor) {
  Rig rig;
  rig.publish("0.5.0");
  for (auto change : std::vector<std::function<void(UpdaterConfig&)>>{
           [](UpdaterConfig& c) { c.endpoint.clear(); },
           [](UpdaterConfig& c) { c.public_key.clear(); },
           [](UpdaterConfig& c) { c.endpoint = "http://updates.test/downloads/latest.json"; },
           [](UpdaterConfig& c) { c.public_key = "not a key"; },
       }) {
    UpdaterConfig config = rig.config;
    change(config);
    UpdateService service(config, rig.fetcher, nullptr, rig.installer, rig.slot);
    EXPECT_EQ(service.look_once(), LookOutcome::no_updater);
  }
  EXPECT_EQ(rig.fetcher->asked(kEndpoint), 0);
}

// Two threads apply at once after one stored release; exactly one installs and the other finds
// nothing, so a release is taken out of the slot only once.
TEST(UpdateService, ApplyTakesTheReleaseOutSoASecondApplyFindsNothing) {
  Rig rig;
  EXPECT_EQ(rig.service->apply().kind, ApplyOutcome::nothing_waiting);
  rig.publish("0.5.0");
  ASSERT_EQ(rig.service->look_once(), LookOutcome::stored);
  std::atomic<int> installed = 0, nothing = 0;
  std::vector<std::thread> callers;
  for (int i = 0; i < 2; ++i)
    callers.emplace_back([&] {
      auto outcome = rig.service->apply();
      (outcome.kind == ApplyOutcome::installed ? installed : nothing)++;
    });
  for (auto& t : callers) t.join();
  EXPECT_EQ(installed, 1);
  EXPECT_EQ(nothing, 1);
  EXPECT_EQ(rig.installer->installed.size(), 1u);
  EXPECT_EQ(rig.slot->waiting_version(), std::nullopt);
}

// A failed install wraps the installer's text in a prefix and leaves the release waiting for a
// later try.
TEST(UpdateService, AFailedInstallKeepsTheReleaseWaiting) {
  Rig rig;
  rig.publish("0.5.0");
  ASSERT_EQ(rig.service->look_once(), LookOutcome::stored);
  rig.installer->failure = "Read-only file system";
  ApplyOutcome outcome = rig.service->apply();
  EXPECT_EQ(outcome.kind, ApplyOutcome::failed);
  EXPECT_EQ(outcome.message, "the new version couldn't be put in place: Read-only file system");
  EXPECT_EQ(rig.slot->waiting_version(), "0.5.0");
  // It goes in at quit once it can.
  rig.installer->failure.reset();
  EXPECT_TRUE(rig.service->install_at_quit());
  EXPECT_EQ(rig.installer->installed, std::vector<std::string>{Rig::package_body("0.5.0")});
  EXPECT_FALSE(rig.service->install_at_quit());  // nothing waits now
}

// install_at_quit returns false both when nothing waits and when the installer fails, without
// throwing in either case.
TEST(UpdateService, QuittingInstallsWhatWaitsAndIgnoresFailures) {
  Rig rig;
  EXPECT_FALSE(rig.service->install_at_quit());
  EXPECT_TRUE(rig.installer->installed.empty());
  rig.publish("0.5.0");
  ASSERT_EQ(rig.service->look_once(), LookOutcome::stored);
  rig.installer->failure = "No space left on device";
  EXPECT_FALSE(rig.service->install_at_quit());
}

// A modify callback that throws leaves the slot unusable: reads show nothing waiting, apply
// reports busy, quitting installs nothing, and a later look downloads and then reports dropped.
TEST(UpdateSlot, AHolderThatFailsLeavesTheSlotUnusable) {
  Rig rig;
  rig.publish("0.5.0");
  ASSERT_EQ(rig.service->look_once(), LookOutcome::stored);
  EXPECT_THROW(rig.slot->modify([](std::optional<Waiting>&) { throw std::runtime_error("failed while holding"); }),
               std::runtime_error);
  EXPECT_FALSE(rig.slot->usable());
  EXPECT_EQ(rig.slot->waiting_version(), std::nullopt);  // reads as nothing waiting
  ApplyOutcome outcome = rig.service->apply();
  EXPECT_EQ(outcome.kind, ApplyOutcome::busy);
  EXPECT_EQ(outcome.message, "busy");
  EXPECT_FALSE(rig.service->install_at_quit());
  rig.publish("0.6.0");
  EXPECT_EQ(rig.service->look_once(), LookOutcome::dropped);  // downloaded, then dropped
  EXPECT_TRUE(rig.installer->installed.empty());
}

// Two writers put 2000 releases each while a reader polls and takes; nothing must be lost
// entirely, nothing taken more than put, and the slot must stay usable.
TEST(UpdateSlot, ConcurrentPutsAndTakesLoseNothingAndInstallNothingTwice) {
  PendingSlot slot;
  std::atomic<int> taken = 0;
  constexpr int kPuts = 2000;
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w)
    threads.emplace_back([&, w] {
      for (int i = 0; i < kPuts; ++i) {
        Release r;
        // Writer 0 puts even patch numbers and writer 1 odd ones, so for i = 3 they put 0.5.6 and
        // 0.5.7.
        r.number = Version{0, 5, static_cast<uint64_t>(i * 2 + w)};
        r.version = r.number.text();
        slot.put(Waiting{r, std::make_shared<MemoryPackage>()});
      }
    });
  std::atomic<bool> done = false;
  std::thread reader([&] {
    while (!done) {
      // Any version read mid-race must be a whole 0.5.x text.
      if (auto v = slot.waiting_version()) EXPECT_EQ(v->rfind("0.5.", 0), 0u);
      if (slot.take().waiting) ++taken;
    }
  });
  for (auto& t : threads) t.join();
  done = true;
  reader.join();
  // Once the writers have stopped, at most one release can still be waiting.
  int left = slot.take().waiting ? 1 : 0;
  EXPECT_GE(taken + left, 1);
  EXPECT_LE(taken + left, 2 * kPuts);
  EXPECT_FALSE(slot.take().waiting);
  EXPECT_TRUE(slot.usable());
}

TEST(UpdateLoop, LooksAfterTheFirstDelayThenAfterEachPause) {
  Rig rig;
  rig.publish("0.5.0");
  std::mutex m;
  std::condition_variable cv;
  std::vector<LookOutcome> seen;
  {
    // Both delays are 1 ms; leaving this block destroys the loop, which must stop it before seen
    // is read.
    UpdateLoop loop(rig.service, {std::chrono::milliseconds(1), std::chrono::milliseconds(1)},
                    [&](LookOutcome o, const std::string&) {
                      std::lock_guard lock(m);
                      seen.push_back(o);
                      cv.notify_all();
                    });
    std::unique_lock lock(m);
    // The 20-second bound only keeps a hung loop from hanging the test.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return seen.size() >= 4; }));
  }
  EXPECT_EQ(seen[0], LookOutcome::stored);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], LookOutcome::already_waiting);
  EXPECT_EQ(rig.fetcher->asked(Rig::package_url("0.5.0")), 1);
  EXPECT_EQ(rig.slot->waiting_version(), "0.5.0");
}

TEST(UpdateLoop, StopsWhileWaitingWithoutLooking) {
  Rig rig;
  rig.publish("0.5.0");
  { UpdateLoop loop(rig.service, {std::chrono::hours(1), std::chrono::hours(1)}); }
  EXPECT_EQ(rig.fetcher->asked(kEndpoint), 0);
}

TEST(UpdateFiles, ADownloadKeptInATempFileIsVerifiedAndInstalledBesideTheTarget) {
  TempDir dir;
  Rig rig;
  rig.publish("0.5.0");
  fs::create_directories(dir.path / "cache");
  fs::path exe = dir.path / "bin" / "kernwell";
  fs::create_directories(exe.parent_path());
  std::ofstream(exe) << "old executable";
  // Starts the old executable at 0755 so the owner-exec check below has a baseline to compare
  // with.
  fs::permissions(exe, fs::perms(0755));
  auto sinks = [&]() -> std::unique_ptr<PackageSink> { return std::make_unique<TempFileSink>(dir.path / "cache"); };
  UpdateService service(rig.config, rig.fetcher, sinks, std::make_shared<ExecutableReplacer>(exe), rig.slot);
  ASSERT_EQ(service.look_once(), LookOutcome::stored);
  EXPECT_TRUE(fs::is_empty(dir.path / "cache"));  // the download's file has no name
  ASSERT_EQ(service.apply().kind, ApplyOutcome::installed);
  EXPECT_EQ(read_text(exe), Rig::package_body("0.5.0"));
  EXPECT_NE(fs::status(exe).permissions() & fs::perms::owner_exec, fs::perms::none);
  // Only the executable remains in its folder: no temporary or backup file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(exe.parent_path()), fs::directory_iterator()), 1);
}

TEST(UpdateFiles, AFolderThatCannotBeWrittenFailsWithTheSystemsText) {
  TempDir dir;
  Rig rig;
  rig.publish("0.5.0");
  fs::path exe = dir.path / "gone" / "kernwell";  // its folder does not exist
  UpdateService service(rig.config, rig.fetcher, nullptr, std::make_shared<ExecutableReplacer>(exe), rig.slot);
  ASSERT_EQ(service.look_once(), LookOutcome::stored);
  ApplyOutcome outcome = service.apply();
  EXPECT_EQ(outcome.kind, ApplyOutcome::failed);
  // The system's text for the failed write follows the prefix, and the release stays waiting.
  EXPECT_EQ(outcome.message, "the new version couldn't be put in place: No such file or directory");
  EXPECT_EQ(rig.slot->waiting_version(), "0.5.0");
}
