/*
 * Picks the data, cache and config folders: three siblings under an absolute --data-dir root when
 * one is given, otherwise each XDG user folder with the application id appended.
 */
#include "app_config.h"
#include "app.h"

namespace kernwell {

Folders resolve_folders(const Options& options) {
  if (!options.data_dir.empty()) {
    std::filesystem::path root = std::filesystem::absolute(options.data_dir);
    return {root / "data", root / "cache", root / "config"};
  }
  return {std::filesystem::path(g_get_user_data_dir()) / config::kAppId,
          std::filesystem::path(g_get_user_cache_dir()) / config::kAppId,
          std::filesystem::path(g_get_user_config_dir()) / config::kAppId};
}

}  // namespace kernwell
