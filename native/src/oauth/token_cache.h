// One service's short-lived access token, kept in memory only. The mutex is
// held just to read, replace or clear the entry, never across a request, a
// keyring access or a sleep.
#pragma once
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "lib/json.h"

namespace quillbee::oauth {

inline constexpr std::chrono::seconds kDefaultLifetime{3540};

// "expires_in" minus the 60-second margin, not below 0, when it is a
// non-negative whole number; 3540 seconds otherwise.
std::chrono::seconds token_lifetime(const Json& reply);

class AccessTokenCache {
 public:
  std::optional<std::string> valid_token() const;
  void store(std::string token, std::chrono::seconds lifetime);
  void clear();

 private:
  struct Entry {
    std::string token;
    std::chrono::steady_clock::time_point expiry;
  };
  mutable std::mutex mutex_;
  std::optional<Entry> entry_;
};

}  // namespace quillbee::oauth
