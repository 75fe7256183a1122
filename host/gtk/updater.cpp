// The updater in the application: the update commands, the update loop on a
// thread of its own, installing a waiting version on request or at quit, and
// the restart. Without an updater section in the build's configuration no
// update is ever looked for and update_state answers null.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "../core/update/posix_files.h"
#include "../core/update/updater.h"
#include "app.h"
#include "app_config.h"
#include "update_fetch.h"

#ifndef KERNWELL_UPDATE_AUTHORITY
#define KERNWELL_UPDATE_AUTHORITY ""
#endif

namespace kernwell {

namespace {

using namespace update;

std::optional<std::string> fake_update() {
  const char* fake = g_getenv("KERNWELL_FAKE_UPDATE");
  return fake && *fake ? std::optional<std::string>(fake) : std::nullopt;
}

// What the restart needs: the running executable's path and its arguments,
// read before anything can replace the file.
struct Restart {
  std::string executable;
  std::vector<std::string> arguments;
  bool requested = false;
};

Restart read_restart() {
  Restart r;
  std::error_code ec;
  r.executable = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    r.arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return r;
}

// Never returns unless the new executable could not be started.
std::string restart_now(const Restart& r) {
  std::vector<char*> argv;
  for (const auto& a : r.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(r.executable.c_str()));
  argv.push_back(nullptr);
  ::execv(r.executable.c_str(), argv.data());
  return std::error_code(errno, std::system_category()).message();
}

struct Updating {
  std::shared_ptr<UpdateService> service;
  std::unique_ptr<UpdateLoop> loop;
  Restart restart;
};

struct ApplyJob {
  App* app;
  Updating* updating;
  Reply reply;
  ApplyOutcome outcome;
};

void run_apply(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<ApplyJob*>(data);
  job->outcome = job->updating->service->apply();
  g_task_return_boolean(task, TRUE);
}

void on_applied(GObject*, GAsyncResult* result, gpointer) {
  auto* job = static_cast<ApplyJob*>(g_task_get_task_data(G_TASK(result)));
  switch (job->outcome.kind) {
    case ApplyOutcome::nothing_waiting:
      return job->reply(CommandResult::value("null"));
    case ApplyOutcome::busy:
    case ApplyOutcome::failed:
      return job->reply(CommandResult::error(job->outcome.message));
    case ApplyOutcome::installed:
      break;
  }
  // The new version is in place: close the window as a quit would (the pages
  // keep their work, its state is written), and start the new executable once
  // the event loop has ended.
  job->updating->restart.requested = true;
  close_window(*job->app);
}

std::filesystem::path package_folder(const App& app) {
  std::filesystem::path folder = app.folders.cache / "updates";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  ::chmod(folder.c_str(), 0700);
  return folder;
}

}  // namespace

void start_updater(App& app) {
  const bool configured = *config::kUpdateEndpoint || *config::kUpdatePublicKey;
  // Lives as long as the process: the loop is never stopped.
  Updating* updating = nullptr;
  if (configured) {
    updating = new Updating;
    updating->restart = read_restart();
    UpdaterConfig cfg;
    cfg.endpoint = config::kUpdateEndpoint;
    cfg.public_key = config::kUpdatePublicKey;
    cfg.product = config::kProductName;
    cfg.current_version = config::kVersion;
    auto fetcher = std::make_shared<SoupFetcher>(std::string(config::kProductName) + "/" + config::kVersion,
                                                 KERNWELL_UPDATE_AUTHORITY);
    std::filesystem::path folder = package_folder(app);
    auto sinks = [folder]() -> std::unique_ptr<PackageSink> { return std::make_unique<TempFileSink>(folder); };
    auto installer = std::make_shared<ExecutableReplacer>(updating->restart.executable);
    updating->service = std::make_shared<UpdateService>(cfg, fetcher, sinks, installer, std::make_shared<PendingSlot>());
    updating->loop = std::make_unique<UpdateLoop>(updating->service, UpdateLoop::Delays{});
    app.at_exit.push_back([updating](App&) {
      if (updating->restart.requested) {
        std::string failure = restart_now(updating->restart);
        g_printerr("kernwell couldn't restart: %s\n", failure.c_str());
        return;
      }
      updating->service->install_at_quit();
    });
  }

  app.commands.add("update_state", [updating](const CommandCall&, Reply reply) {
    if (auto fake = fake_update()) return reply(CommandResult::value(nlohmann::json(*fake).dump()));
    std::optional<std::string> waiting = updating ? updating->service->slot().waiting_version() : std::nullopt;
    reply(CommandResult::value(waiting ? nlohmann::json(*waiting).dump() : "null"));
  });
  app.commands.add("update_apply", [&app, updating](const CommandCall&, Reply reply) {
    if (fake_update() || !updating) return reply(CommandResult::value("null"));
    auto* job = new ApplyJob{&app, updating, std::move(reply), {}};
    GTask* task = g_task_new(nullptr, nullptr, on_applied, nullptr);
    g_task_set_task_data(task, job, [](gpointer d) { delete static_cast<ApplyJob*>(d); });
    g_task_run_in_thread(task, run_apply);
    g_object_unref(task);
  });
}

}  // namespace kernwell
