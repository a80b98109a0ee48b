/*
 * Works out how long an access token may be used from the token reply, and holds one token with
 * its expiry under a mutex. Expiry is measured on the steady clock, so changes to the system time
 * do not affect it.
 */
#include "oauth/token_cache.h"

namespace quillbee::oauth {
namespace {

// Far beyond any real token's life, and far from the clock's overflow.
constexpr std::chrono::seconds kLongestLifetime{std::chrono::hours(24 * 365 * 10)};

}  // namespace

std::chrono::seconds token_lifetime(const Json& reply) {
  if (!reply.is_object()) return kDefaultLifetime;
  auto it = reply.find("expires_in");
  if (it == reply.end()) return kDefaultLifetime;
  std::uint64_t n;
  if (it->is_number_unsigned()) n = it->get<std::uint64_t>();
  else if (it->is_number_integer() && it->get<std::int64_t>() >= 0) n = it->get<std::int64_t>();
  else return kDefaultLifetime;
  // A minute is held back so a token is dropped before it really expires: 3600 gives 3540. Testing
  // first keeps the unsigned subtraction from wrapping.
  if (n < 60) return std::chrono::seconds(0);
  std::uint64_t life = n - 60;
  // Compared while still unsigned, because a huge value could turn negative in the cast below.
  if (life > static_cast<std::uint64_t>(kLongestLifetime.count())) return kLongestLifetime;
  return std::chrono::seconds(static_cast<std::int64_t>(life));
}

std::optional<std::string> AccessTokenCache::valid_token() const {
  std::lock_guard lock(mutex_);
  if (entry_ && std::chrono::steady_clock::now() < entry_->expiry) return entry_->token;
  return std::nullopt;
}

void AccessTokenCache::store(std::string token, std::chrono::seconds lifetime) {
  if (lifetime > kLongestLifetime) lifetime = kLongestLifetime;
  auto expiry = std::chrono::steady_clock::now() + lifetime;
  std::lock_guard lock(mutex_);
  entry_ = Entry{std::move(token), expiry};
}

void AccessTokenCache::clear() {
  std::lock_guard lock(mutex_);
  entry_.reset();
}

}  // namespace quillbee::oauth
