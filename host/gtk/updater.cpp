// The update commands. Without an updater section in the build's
// configuration no update is ever looked for: update_state answers null.
#include <nlohmann/json.hpp>

#include "app.h"
#include "app_config.h"

namespace kernwell {

namespace {
std::optional<std::string> fake_update() {
  const char* fake = g_getenv("KERNWELL_FAKE_UPDATE");
  return fake && *fake ? std::optional<std::string>(fake) : std::nullopt;
}
}  // namespace

void start_updater(App& app) {
  app.commands.add("update_state", [](const CommandCall&, Reply reply) {
    if (auto fake = fake_update()) return reply(CommandResult::value(nlohmann::json(*fake).dump()));
    reply(CommandResult::value("null"));
  });
  app.commands.add("update_apply", [](const CommandCall&, Reply reply) { reply(CommandResult::value("null")); });
}

}  // namespace kernwell
