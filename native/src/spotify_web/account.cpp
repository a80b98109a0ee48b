/*
 * Connects a Spotify account by exchanging an authorization code and its PKCE verifier for tokens,
 * then reads the account's playlists. Both the first sign-in and later refreshes send a form
 * through spotify_token_request and hand the reply to store_spotify_token, which puts the refresh
 * token in the keyring and the access token in a cache shared by the whole process. Listing
 * playlists tries that cache first and falls back on the saved refresh token. Failures travel back
 * as Result or Status values, several carrying text meant for the user.
 */
#include "spotify_web/account.h"

#include <algorithm>
#include <cctype>

#include "lib/runtime.h"
#include "lib/utf8.h"
#include "net/http_client.h"
#include "oauth/pkce.h"
#include "oauth/sign_in.h"
#include "secrets/secret_store.h"
#include "spotify_web/link.h"

namespace quillbee::spotify {
namespace {

// A missing key, a null and a value of another type all answer nullopt, so callers handle one
// case. The object check comes first because a reply can be any valid JSON, such as an array.
std::optional<std::string> text_member(const Json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Anything but a non-negative integer counts as 0: a missing total, a null, -1 or 12.5.
std::uint64_t total_of(const Json& container) {
  if (!container.is_object()) return 0;
  auto it = container.find("total");
  if (it == container.end()) return 0;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  // Parsed non-negative integers are already held as unsigned; this branch takes a value stored as
  // signed, and the range check keeps a negative from wrapping to a huge count.
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return it->get<std::int64_t>();
  return 0;
}

// A valid cached token is answered without touching the keyring or the network. Otherwise the
// saved refresh token buys a new one, and without a saved token the user has to connect again.
Result<std::string> access_token(Runtime& runtime, const net::ServiceSettings& s,
                                 const std::string& client_id) {
  if (auto token = token_cache().valid_token()) return *token;
  auto refresh = runtime.block_on([] { return load_spotify_refresh_token(); });
  if (!refresh) return fail(kNeedsReconnecting);
  const Form form{{"grant_type", "refresh_token"}, {"refresh_token", *refresh}, {"client_id", client_id}};
  auto reply = runtime.block_on([&] { return spotify_token_request(s, form); });
  if (!reply) return reply.failure();
  // A new refresh token in the reply is saved here, in the command's own task.
  return store_spotify_token(*reply);
}

}  // namespace

oauth::AccessTokenCache& token_cache() {
  // Built on first use and shared by every caller, which is how a token stored by sign-in is found
  // by a later playlist request.
  static oauth::AccessTokenCache cache;
  return cache;
}

bool is_valid_spotify_client_id(std::string_view id) {
  // The parameter is unsigned char because isxdigit is undefined for negative values, which plain
  // char can give for non-ASCII bytes.
  return id.size() == 32 &&
         std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string redirect_uri(const net::ServiceSettings& s) {
  return "http://127.0.0.1:" + std::to_string(s.spotify_port) + "/callback";
}

// The challenge is the hashed form of the verifier that spotify_connect sends later with the code.
// Form encoding is needed because the scopes contain a space and the redirect contains colons and
// slashes.
std::string spotify_authorize_url(const net::ServiceSettings& s, const std::string& client_id,
                                  const std::string& challenge, const std::string& state,
                                  const std::string& redirect) {
  return s.spotify_authorize_url + "?" +
         oauth::form_encode({{"client_id", client_id},
                             {"response_type", "code"},
                             {"redirect_uri", redirect},
                             {"code_challenge_method", "S256"},
                             {"code_challenge", challenge},
                             {"scope", kScopes},
                             {"state", state}});
}

Result<Json> spotify_token_request(const net::ServiceSettings& s, const Form& form) {
  net::HttpClient client;
  net::HttpRequest r;
  r.method = "POST";
  r.url = s.spotify_token_url;
  r.headers = {{"content-type", "application/x-www-form-urlencoded"}};
  r.body = oauth::form_encode(form);
  r.timeout = s.spotify_token_timeout;
  auto out = client.send(r);
  if (!out.ok()) return fail(kUnreachable);
  const long status = out.response->status;
  // Parsed before the status is looked at, since error replies carry JSON too. A body that isn't
  // JSON fails here even with status 200.
  Json reply = Json::parse(out.response->body, nullptr, /*allow_exceptions=*/false);
  if (reply.is_discarded())
    return fail("Unexpected response from Spotify (" + std::to_string(status) + ")");
  // Any JSON passes at this point; store_spotify_token is what insists on an access token.
  if (status < 400) return reply;
  std::string message = "unknown error";
  if (reply.is_object()) {
    // A description wins over the short code: with error "invalid_grant" and description "Code
    // expired", the message ends in "Code expired". A description that isn't text gives "unknown
    // error" without trying the code.
    if (reply.contains("error_description")) {
      message = text_member(reply, "error_description").value_or("unknown error");
    } else if (auto e = text_member(reply, "error")) {
      message = *e;
    }
  }
  return fail("Spotify sign-in failed: " + message);
}

Result<std::string> store_spotify_token(const Json& reply) {
  auto token = text_member(reply, "access_token");
  if (!token) return fail(kNoAccessToken);
  auto lifetime = oauth::token_lifetime(reply);
  // A reply without a refresh token leaves the saved one in place. If saving a new one fails, the
  // access token isn't cached either and the caller gets the failure.
  if (auto refresh = text_member(reply, "refresh_token")) {
    Status saved = secrets::keychain_save(secrets::kSpotifyItem, *refresh);
    if (!saved) return saved.failure();
  }
  token_cache().store(*token, lifetime);
  return *token;
}

std::optional<std::string> load_spotify_refresh_token() {
  return secrets::keychain_find(secrets::kSpotifyItem);
}

Status forget_spotify() {
  QB_TRY(secrets::keychain_delete(secrets::kSpotifyItem));
  // Without this, access_token would go on answering the cached token while it stayed valid, even
  // with the saved one gone.
  token_cache().clear();
  return {};
}

std::optional<OrderedJson> playlist_summary(const Json& item) {
  auto uri = text_member(item, "uri");
  auto name = text_member(item, "name");
  // Getting past this line also proves that the item is an object, which the find calls below rely
  // on.
  if (!uri || !name || !parse_spotify_link(*uri)) return std::nullopt;
  OrderedJson out;
  out["uri"] = *uri;
  out["name"] = *name;
  out["imageUrl"] = nullptr;
  auto images = item.find("images");
  if (images != item.end() && images->is_array() && !images->empty()) {
    // Spotify lists images from widest to narrowest, so the last is the smallest.
    auto url = text_member(images->back(), "url");
    // rfind from position 0 is a prefix test; any other kind of address leaves imageUrl null.
    if (url && url->size() >= 8 && url->rfind("https://", 0) == 0) out["imageUrl"] = *url;
  }
  std::uint64_t tracks = 0;
  // The count under "items" is read only when "tracks" is absent; a "tracks" that is null gives 0.
  if (auto t = item.find("tracks"); t != item.end()) tracks = total_of(*t);
  else if (auto i = item.find("items"); i != item.end()) tracks = total_of(*i);
  out["tracks"] = tracks;
  const Json::json_pointer owner("/owner/display_name");
  // contains answers false when the owner or its name is missing, so at is never reached on a path
  // that would throw.
  out["owner"] = item.contains(owner) && item.at(owner).is_string() ? item.at(owner).get<std::string>()
                                                                      : std::string();
  return out;
}

Status spotify_connect(Runtime& runtime, const std::string& client_id_arg) {
  const net::ServiceSettings s = net::service_settings();
  std::string client_id(trim_unicode_whitespace(utf8_lossy(client_id_arg)));
  if (!is_valid_spotify_client_id(client_id)) return fail(kBadClientId);
  auto signed_in = oauth::sign_in_for_code(
      runtime, s, s.spotify_port, kLabel,
      [&](const std::string& challenge, const std::string& state, const std::string& redirect) {
        return spotify_authorize_url(s, client_id, challenge, state, redirect);
      });
  if (!signed_in) return signed_in.failure();
  // The redirect address has to be the one used in the authorize request, so it is taken from the
  // sign-in result instead of being built again.
  const Form form{{"grant_type", "authorization_code"},
                  {"code", signed_in->code},
                  {"redirect_uri", signed_in->redirect_uri},
                  {"client_id", client_id},
                  {"code_verifier", signed_in->verifier}};
  auto reply = runtime.block_on([&] { return spotify_token_request(s, form); });
  if (!reply) return reply.failure();
  auto token = store_spotify_token(*reply);
  if (!token) return token.failure();
  return {};
}

Result<OrderedJson> spotify_playlists(Runtime& runtime, const std::string& client_id) {
  if (!is_valid_spotify_client_id(client_id)) return fail(kNeedsReconnecting);
  const net::ServiceSettings s = net::service_settings();
  auto token = access_token(runtime, s, client_id);
  if (!token) return token.failure();
  net::HttpClient client;
  std::string address = s.spotify_api_base + "/v1/me/playlists?limit=50";
  // Each request carries the bearer token, so a next address is followed only when it lies under
  // the API base.
  const std::string accepted_prefix = s.spotify_api_base + "/";
  OrderedJson result = OrderedJson::array();
  // Six pages of 50 give at most 300 playlists; later ones are left out.
  for (int page = 0; page < kMaxPages; ++page) {
    net::HttpRequest r;
    r.url = address;
    r.headers = {{"authorization", "Bearer " + *token}};
    r.timeout = s.spotify_page_timeout;
    auto out = runtime.block_on([&] { return client.send(r); });
    if (!out.ok()) return fail(kUnreachable);
    const long status = out.response->status;
    if (status == 403) return fail(kRefused);
    if (status == 401) {
      // Dropping the rejected token makes the next call go through the refresh token instead of
      // repeating the 401.
      token_cache().clear();
      return fail(kReconnect);
    }
    Json body = Json::parse(out.response->body, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded())
      return fail("Unexpected response from Spotify (" + std::to_string(status) + ")");
    if (body.is_object()) {
      auto items = body.find("items");
      if (items != body.end() && items->is_array())
        for (const Json& item : *items)
          if (auto summary = playlist_summary(item)) result.push_back(std::move(*summary));
    }
    // The last page has a null next, which reads as nullopt and ends the loop.
    auto next = text_member(body, "next");
    if (!next || next->size() < 24 || next->rfind(accepted_prefix, 0) != 0) break;
    address = *next;
  }
  return result;
}

// Only the redirect address is worked out here; neither the cache nor the keyring is consulted.
OrderedJson spotify_account_status() {
  const net::ServiceSettings s = net::service_settings();
  OrderedJson j;
  j["connected"] = false;
  j["clientId"] = nullptr;
  j["redirectUri"] = redirect_uri(s);
  return j;
}

}  // namespace quillbee::spotify
