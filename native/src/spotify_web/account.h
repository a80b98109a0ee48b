// The user's own Spotify developer app connected to their account with the
// loopback sign-in (PKCE, no client secret), the refresh token in the
// keyring, and their playlists through the Web API.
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

namespace quillbee::spotify {

inline constexpr const char* kLabel = "Spotify";
inline constexpr const char* kScopes = "playlist-read-private playlist-read-collaborative";
inline constexpr const char* kBadClientId =
    "That doesn’t look like a Spotify Client ID (32 letters and numbers, from your app’s settings "
    "page).";
inline constexpr const char* kUnreachable = "Couldn’t reach Spotify. Check your internet connection.";
inline constexpr const char* kNoAccessToken = "Spotify didn’t return an access token";
inline constexpr const char* kNeedsReconnecting = "Spotify needs reconnecting (Settings › Music).";
inline constexpr const char* kReconnect = "Spotify needs you to reconnect (Settings › Music).";
inline constexpr const char* kRefused =
    "Spotify refused access. In your Spotify developer app, make sure your account is added under "
    "User Management.";
inline constexpr int kMaxPages = 6;

oauth::AccessTokenCache& token_cache();

bool is_valid_spotify_client_id(std::string_view id);
std::string spotify_authorize_url(const net::ServiceSettings& s, const std::string& client_id,
                                  const std::string& challenge, const std::string& state,
                                  const std::string& redirect_uri);
std::string redirect_uri(const net::ServiceSettings& s);

using Form = std::vector<std::pair<std::string, std::string>>;
Result<Json> spotify_token_request(const net::ServiceSettings& s, const Form& form);
// Saves a refresh token found in the reply first (in the calling task), then
// caches the access token.
Result<std::string> store_spotify_token(const Json& reply);

std::optional<std::string> load_spotify_refresh_token();  // blocking
Status forget_spotify();                                   // blocking

std::optional<OrderedJson> playlist_summary(const Json& item);

Status spotify_connect(Runtime& runtime, const std::string& client_id);
Result<OrderedJson> spotify_playlists(Runtime& runtime, const std::string& client_id);
OrderedJson spotify_account_status();

}  // namespace quillbee::spotify
