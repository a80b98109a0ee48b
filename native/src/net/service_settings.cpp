/*
 * Builds the set of service addresses from the built-in defaults plus any acceptable overrides,
 * and keeps one process-wide copy behind a mutex. The first read fills that copy from the
 * environment. Later reads return it until a set replaces it or a reset empties it, and the read
 * after a reset consults the environment again.
 */
#include "net/service_settings.h"

#include <cstdlib>
#include <mutex>

#include "net/http_client.h"
#include "platform/opener.h"

namespace quillbee::net {
namespace {

std::mutex& settings_mutex() {
  static std::mutex m;
  return m;
}

std::optional<ServiceSettings>& current() {
  static std::optional<ServiceSettings> s;
  return s;
}

}  // namespace

std::optional<std::string> accepted_base(const std::string& text) {
  std::string base = text;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The slash is put back for the check only, so the address is judged with a path as it will
  // later be used.
  if (base.empty() || !is_allowed_url(base + "/")) return std::nullopt;
  if (base.find_first_of("?#") != std::string::npos) return std::nullopt;
  return base;
}

ServiceSettings settings_from_environment(
    const std::function<std::optional<std::string>(const char*)>& getenv_fn) {
  auto lookup = [&](const char* name) -> std::optional<std::string> {
    std::optional<std::string> v;
    if (getenv_fn) {
      v = getenv_fn(name);
    } else if (const char* e = std::getenv(name)) {
      v = e;
    }
    // An unset, empty or rejected override yields nothing, which leaves the default address in
    // place.
    if (!v || v->empty()) return std::nullopt;
    return accepted_base(*v);
  };
  ServiceSettings s;
  if (auto b = lookup("QUILLBEE_GOOGLE_OAUTH_BASE")) {
    s.google_consent_url = *b + "/o/oauth2/v2/auth";
    s.google_token_url = *b + "/token";
  }
  if (auto b = lookup("QUILLBEE_GOOGLE_API_BASE")) s.google_calendar_base = *b + "/calendar/v3";
  if (auto b = lookup("QUILLBEE_SPOTIFY_ACCOUNTS_BASE")) {
    s.spotify_authorize_url = *b + "/authorize";
    s.spotify_token_url = *b + "/api/token";
  }
  if (auto b = lookup("QUILLBEE_SPOTIFY_API_BASE")) s.spotify_api_base = *b;
  if (auto b = lookup("QUILLBEE_AI_API_BASE")) s.ai_messages_url = *b + "/v1/messages";
  s.open_browser = platform::open_external_url;
  return s;
}

ServiceSettings service_settings() {
  std::lock_guard lock(settings_mutex());
  if (!current()) current() = settings_from_environment();
  return *current();
}

void set_service_settings(ServiceSettings s) {
  if (!s.open_browser) s.open_browser = platform::open_external_url;
  std::lock_guard lock(settings_mutex());
  current() = std::move(s);
}

void reset_service_settings() {
  std::lock_guard lock(settings_mutex());
  current().reset();
}

}  // namespace quillbee::net
