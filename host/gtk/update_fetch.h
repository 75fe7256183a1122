// The updater's network: HTTPS GET through libsoup, on the calling thread.
// Only https addresses are fetched, redirects included.
#pragma once

#include <string>

#include "../core/update/updater.h"

namespace kernwell {

class SoupFetcher : public update::Fetcher {
 public:
  /// `authority_file`: when set, the one certificate authority trusted instead
  /// of the system's (a test build's own authority).
  explicit SoupFetcher(std::string user_agent, std::string authority_file = {})
      : user_agent_(std::move(user_agent)), authority_file_(std::move(authority_file)) {}
  void get(const std::string& url, const Receiver& receiver) override;

 private:
  std::string user_agent_;
  std::string authority_file_;
};

}  // namespace kernwell
