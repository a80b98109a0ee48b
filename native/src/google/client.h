// The Google connection: the user's own OAuth client connected through the
// loopback sign-in, the stored credential, the access-token cache and
// google_call, through which every Calendar request goes.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/json.h"
#include "lib/result.h"
#include "net/service_settings.h"
#include "oauth/token_cache.h"

namespace quillbee {
class Runtime;
}

namespace quillbee::google {

inline constexpr const char* kLabel = "Google Calendar";
inline constexpr const char* kBadClientId =
    "That doesn’t look like a Google Client ID (it ends in .apps.googleusercontent.com).";
inline constexpr const char* kPasteSecret = "Paste the client secret shown next to your Client ID.";
inline constexpr const char* kNoOffline = "Google didn’t grant offline access. Try connecting again.";
inline constexpr const char* kNoAccessToken = "Google didn’t return an access token";
inline constexpr const char* kUnreachable = "Couldn’t reach Google. Check your internet connection.";
inline constexpr const char* kReconnect = "Google needs you to reconnect (Settings › Calendar sync).";

// The stored credential, kept as compact JSON in the keyring.
struct Secret {
  std::string client_secret;
  std::string refresh_token;
  std::string to_json() const;
  static std::optional<Secret> parse(const std::string& text);
};

oauth::AccessTokenCache& token_cache();

bool is_valid_client_id(std::string_view id);
std::string google_consent_url(const net::ServiceSettings& s, const std::string& client_id,
                               const std::string& challenge, const std::string& state,
                               const std::string& redirect_uri);

using Form = std::vector<std::pair<std::string, std::string>>;
Result<Json> google_token_request(const net::ServiceSettings& s, const Form& form);
Result<std::string> store_google_token(const Json& reply);

// Blocking: the keyring.
std::optional<Secret> load_google_secret();
Status save_google_secret(const Secret& secret);
Status forget_google();

struct CallReply {
  long status = 0;
  Json body;  // null when the body is not JSON
};

// Token, time-out and retries; every status comes back, only a missing token
// and network failures are errors.
Result<CallReply> google_call(Runtime& runtime, const net::ServiceSettings& s,
                              const std::string& client_id, const std::string& method,
                              const std::string& url,
                              const std::optional<std::string>& json_body = std::nullopt);

std::string google_error_text(long status, const Json& body);

Status google_connect(Runtime& runtime, const std::string& client_id,
                      const std::string& client_secret);
Status google_disconnect(Runtime& runtime);

}  // namespace quillbee::google
