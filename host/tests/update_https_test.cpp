// The updater over real HTTPS: a loopback server with a certificate made for
// the test, which the fetcher trusts as its one authority.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "../gtk/update_fetch.h"
#include "update/posix_files.h"
#include "update/updater.h"
#include "update_test_support.h"

using namespace kernwell;
using namespace kernwell::update;
using namespace update_test;

namespace {

// Runs a libsoup HTTPS server on its own thread and GLib main context, answering each request from
// a table of routes keyed by path, which the test thread may change while it runs; a path with no
// route gets 404.
class TestServer {
 public:
  // One canned reply; location is sent as a Location header only when non-empty, which together
  // with a 3xx status makes a redirect.
  struct Route {
    int status = 200;
    std::string body;
    std::string location;
  };

  // Blocks until the server thread reports its port through the promise; -1 means the certificate
  // did not load or listening failed, and the thread has then already returned without starting a
  // loop.
  TestServer(const fs::path& cert, const fs::path& key) {
    std::promise<int> ready;
    auto port = ready.get_future();
    // cert and key are copied into the thread; ready is used only before port.get() returns, so
    // the constructor's locals outlive every use of them.
    thread_ = std::thread([&, cert, key] {
      context_ = g_main_context_new();
      // Making context_ the thread default attaches the server's sources to this thread's loop
      // instead of the global default context.
      g_main_context_push_thread_default(context_);
      GError* error = nullptr;
      GTlsCertificate* tls = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error);
      if (!tls) {
        ready.set_value(-1);
        return;
      }
      SoupServer* server = soup_server_new("tls-certificate", tls, nullptr);
      g_object_unref(tls);
      soup_server_add_handler(server, nullptr, &TestServer::handle, this, nullptr);
      if (!soup_server_listen_local(server, 0, static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY), &error)) {
        ready.set_value(-1);
        return;
      }
      GSList* uris = soup_server_get_uris(server);
      // The chosen port is read back from the first listening URI.
      ready.set_value(g_uri_get_port(static_cast<GUri*>(uris->data)));
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
      loop_ = g_main_loop_new(context_, FALSE);
      g_main_loop_run(loop_);
      // Once the loop quits, the server is disconnected and freed on the same thread that created
      // it.
      soup_server_disconnect(server);
      g_object_unref(server);
      g_main_loop_unref(loop_);
      g_main_context_pop_thread_default(context_);
      g_main_context_unref(context_);
    });
    port_ = port.get();
  }
  ~TestServer() {
    // The quit is queued onto the server's own context so the loop stops from its thread; when
    // port_ is not positive the thread has already ended and only the join is needed.
    if (port_ > 0) g_main_context_invoke(context_, +[](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      }, loop_);
    thread_.join();
  }
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  // Replacing a route under the mutex orders it with handle() running on the server thread.
  void route(const std::string& path, Route r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
  }

 private:
  // Called on the server thread for each request and looks the path up exactly.
  static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<TestServer*>(data);
    std::lock_guard lock(self->mutex_);
    auto it = self->routes_.find(path);
    if (it == self->routes_.end()) {
      soup_server_message_set_status(msg, 404, nullptr);
      return;
    }
    soup_server_message_set_status(msg, it->second.status, nullptr);
    if (!it->second.location.empty())
      soup_message_headers_append(soup_server_message_get_response_headers(msg), "Location", it->second.location.c_str());
    // SOUP_MEMORY_COPY has libsoup keep its own copy, so the route may be replaced as soon as the
    // lock is released.
    soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY, it->second.body.data(),
                                     it->second.body.size());
  }

  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  int port_ = -1;
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
};

// Every test gets a fresh temporary directory, a new certificate and key in it, and a server using
// them.
struct UpdateHttps : ::testing::Test {
  TempDir dir;
  fs::path cert = dir.path / "cert.pem", key = dir.path / "key.pem";
  std::unique_ptr<TestServer> server;
  void SetUp() override {
    ASSERT_TRUE(run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", key.string(), "-out", cert.string(), "-days", "2", "-subj", "/CN=127.0.0.1",
                     "-addext", "subjectAltName=IP:127.0.0.1"}));
    server = std::make_unique<TestServer>(cert, key);
    ASSERT_GT(server->port(), 0);
  }
  // Collects a whole GET: the head callback stores the status and ignores the length, the body
  // callback appends each chunk; any error from the fetcher propagates as an exception.
  std::string fetch(SoupFetcher& fetcher, const std::string& url, int* status = nullptr) {
    std::string body;
    fetcher.get(url, {[&](int s, std::optional<uint64_t>) {
                        if (status) *status = s;
                      },
                      [&](const uint8_t* d, size_t n) { body.append(reinterpret_cast<const char*>(d), n); }});
    return body;
  }
};

// Returns the message of the std::exception that f throws, or an empty string when f returns, so
// tests compare error texts directly.
std::string what(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST_F(UpdateHttps, FetchesFromTheTrustedServerAndFollowsHttpsRedirectsOnly) {
  SoupFetcher fetcher("kernwell-test", cert.string());
  server->route("/a", {200, "hello"});
  // /moved stays on https and is followed; /down starts on https but points at plain http on the
  // same port, and must still be refused.
  server->route("/moved", {302, "", server->url("/a")});
  server->route("/down", {302, "", "http://127.0.0.1:" + std::to_string(server->port()) + "/a"});
  server->route("/err", {500, "broken"});
  int status = 0;
  EXPECT_EQ(fetch(fetcher, server->url("/a"), &status), "hello");
  EXPECT_EQ(status, 200);
  EXPECT_EQ(fetch(fetcher, server->url("/moved")), "hello");
  EXPECT_EQ(what([&] { fetch(fetcher, server->url("/down")); }), "only https addresses are fetched");
  EXPECT_EQ(what([&] { fetch(fetcher, "http://127.0.0.1:" + std::to_string(server->port()) + "/a"); }),
            "only https addresses are fetched");
  // A 500 reaches the caller as a status, not an exception, otherwise this call would throw out of
  // the test.
  fetch(fetcher, server->url("/err"), &status);
  EXPECT_EQ(status, 500);

  SoupFetcher untrusting("kernwell-test");  // the system's authorities do not know the test certificate
  // Only that some error occurs is checked, since its text comes from the TLS layer.
  EXPECT_NE(what([&] { fetch(untrusting, server->url("/a")); }), "");
}

TEST_F(UpdateHttps, AReleaseSignedByMinisignIsDownloadedVerifiedAndPutInPlace) {
  MinisignKey signer(dir.path, "release");
  std::vector<uint8_t> package(300000);
  // The pattern makes the 300000 bytes uneven, so a dropped or reordered chunk changes the
  // installed result.
  for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<uint8_t>(i * 31 + i / 7);
  write_bytes(dir.path / "kernwell-0.5.0", package);
  std::string signature = signer.sign(dir.path / "kernwell-0.5.0", "kernwell 0.5.0 linux-x86_64");
  server->route("/kernwell-0.5.0", {200, std::string(package.begin(), package.end())});
  // This manifest names the package in the platforms map under linux-x86_64-bin, the target's
  // three parts joined.
  server->route("/downloads/latest.json",
                {200, R"({"version": "0.5.0", "platforms": {"linux-x86_64-bin": {"url": ")" +
                          server->url("/kernwell-0.5.0") + R"(", "signature": ")" + base64(signature) + R"("}}})"});

  fs::create_directories(dir.path / "cache");
  fs::create_directories(dir.path / "app");
  fs::path exe = dir.path / "app" / "kernwell";
  // The executable starts out holding the text 0.4.1 so its replacement can be seen.
  std::ofstream(exe) << "0.4.1";
  UpdaterConfig config;
  config.endpoint = server->url("/downloads/latest.json");
  config.public_key = base64(signer.public_file());
  config.target = Target{"linux", "x86_64", "bin"};
  config.current_version = "0.4.1";
  auto slot = std::make_shared<PendingSlot>();
  UpdateService service(
      config, std::make_shared<SoupFetcher>("kernwell-test", cert.string()),
      [&]() -> std::unique_ptr<PackageSink> { return std::make_unique<TempFileSink>(dir.path / "cache"); },
      std::make_shared<ExecutableReplacer>(exe), slot);
  std::string error;
  // One look fetches the manifest, downloads into a TempFileSink in cache, verifies it and stores
  // it in the slot.
  ASSERT_EQ(service.look_once(&error), LookOutcome::stored) << error;
  EXPECT_EQ(slot->waiting_version(), "0.5.0");
  ASSERT_EQ(service.apply().kind, ApplyOutcome::installed);
  EXPECT_EQ(read_text(exe), std::string(package.begin(), package.end()));

  // A server failing the download is reported with its status.
  write_bytes(dir.path / "kernwell-0.6.0", package);
  signature = signer.sign(dir.path / "kernwell-0.6.0", "kernwell 0.6.0 linux-x86_64");
  server->route("/kernwell-0.6.0", {500, "down for maintenance"});
  // The second manifest uses the flat form, with url and signature at the top level instead of a
  // platforms map.
  server->route("/downloads/latest.json",
                {200, R"({"version": "0.6.0", "url": ")" + server->url("/kernwell-0.6.0") + R"(", "signature": ")" +
                          base64(signature) + R"("})"});
  // The signature would verify, but the 500 on the download fails the look and leaves nothing
  // waiting.
  EXPECT_EQ(service.look_once(&error), LookOutcome::failed);
  EXPECT_EQ(error, "Download request failed with status: 500");
  EXPECT_EQ(slot->waiting_version(), std::nullopt);
}
