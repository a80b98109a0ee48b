/*
 * Checks the service addresses and ports, and which environment variables may change them. The
 * settings are built through a lookup function, so the tests pass a lambda or a map and leave the
 * process environment alone. An accepted base gets the service's own paths appended, and a refused
 * one leaves the default in place.
 */
#include "net/service_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace quillbee::net {
namespace {

TEST(ServiceSettings, DefaultsAreHttps) {
  ServiceSettings s = settings_from_environment([](const char*) { return std::nullopt; });
  for (const std::string& u : {s.google_consent_url, s.google_token_url, s.google_calendar_base,
                               s.spotify_authorize_url, s.spotify_token_url, s.spotify_api_base,
                               s.ai_messages_url})
    EXPECT_EQ(u.rfind("https://", 0), 0u) << u;
  EXPECT_EQ(s.google_port, 43822);
  EXPECT_EQ(s.spotify_port, 43821);
}

TEST(ServiceSettings, OverridesOnlyForLoopbackOrHttps) {
  std::map<std::string, std::string> env = {
      {"QUILLBEE_GOOGLE_OAUTH_BASE", "http://127.0.0.1:9001/"},
      {"QUILLBEE_GOOGLE_API_BASE", "http://example.com:9002"},
      {"QUILLBEE_SPOTIFY_ACCOUNTS_BASE", "https://accounts.test"},
      {"QUILLBEE_SPOTIFY_API_BASE", "http://localhost:9004"},
      {"QUILLBEE_AI_API_BASE", "http://127.0.0.1:9005"},
  };
  ServiceSettings defaults = settings_from_environment([](const char*) { return std::nullopt; });
  ServiceSettings s = settings_from_environment([&](const char* n) -> std::optional<std::string> {
    auto it = env.find(n);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
  // One base feeds both Google sign-in addresses. Its trailing slash is dropped before the path is
  // added, so no double slash appears.
  EXPECT_EQ(s.google_consent_url, "http://127.0.0.1:9001/o/oauth2/v2/auth");
  EXPECT_EQ(s.google_token_url, "http://127.0.0.1:9001/token");
  EXPECT_EQ(s.google_calendar_base, defaults.google_calendar_base);
  EXPECT_EQ(s.spotify_authorize_url, "https://accounts.test/authorize");
  EXPECT_EQ(s.spotify_token_url, "https://accounts.test/api/token");
  EXPECT_EQ(s.spotify_api_base, defaults.spotify_api_base);
  EXPECT_EQ(s.ai_messages_url, "http://127.0.0.1:9005/v1/messages");
}

}  // namespace
}  // namespace quillbee::net
