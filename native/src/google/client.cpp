/*
 * Obtains OAuth credentials from Google, keeps them, and sends authorised Calendar requests with
 * them. google_connect turns a sign-in code into a refresh token, saves it in the keyring with the
 * client secret and caches the access token that came along. google_call takes its token from that
 * cache or, when no valid one is there, trades the saved refresh token for a new one; with neither
 * it fails with kReconnect. Both exchanges go through google_token_request, which turns refusals
 * into texts for the user.
 */
#include "google/client.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "lib/runtime.h"
#include "lib/utf8.h"
#include "net/http_client.h"
#include "oauth/pkce.h"
#include "oauth/sign_in.h"
#include "secrets/secret_store.h"

namespace quillbee::google {
namespace {

// Counts Calendar sends, the first included, so one google_call sleeps at most three times.
constexpr int kAttempts = 4;
constexpr std::string_view kClientIdSuffix = ".apps.googleusercontent.com";

std::optional<std::string> string_member(const Json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// An empty body is not valid JSON either, so it comes back as null like any other unparsable
// reply.
Json parse_or_null(const std::string& body) {
  Json j = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  return j.is_discarded() ? Json(nullptr) : j;
}

// Decides whether google_call waits and sends again. A 403 can also be a lasting refusal, so it
// counts only when the first listed reason is about rate limits.
bool rate_limited(long status, const Json& body) {
  if (status == 429 || status >= 500) return true;
  if (status != 403) return false;
  const Json::json_pointer reason("/error/errors/0/reason");
  if (!body.is_object() || !body.contains(reason)) return false;
  const Json& r = body.at(reason);
  // Leaving out the first letter lets both "rateLimitExceeded" and "userRateLimitExceeded" match.
  return r.is_string() && r.get<std::string>().find("ateLimit") != std::string::npos;
}

std::string trimmed(const std::string& s) {
  return std::string(trim_unicode_whitespace(utf8_lossy(s)));
}

}  // namespace

std::string Secret::to_json() const {
  OrderedJson j;
  j["client_secret"] = client_secret;
  j["refresh_token"] = refresh_token;
  // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would throw here.
  return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Both members must be strings. Text that doesn't parse yields a discarded value, which
// string_member rejects because it is not an object.
std::optional<Secret> Secret::parse(const std::string& text) {
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  auto cs = string_member(j, "client_secret");
  auto rt = string_member(j, "refresh_token");
  if (!cs || !rt) return std::nullopt;
  return Secret{*cs, *rt};
}

// Built on first use and shared by every caller in the process.
oauth::AccessTokenCache& token_cache() {
  static oauth::AccessTokenCache cache;
  return cache;
}

bool is_valid_client_id(std::string_view id) {
  // The suffix is 27 characters long, so the lower bound also keeps the subtraction on the next
  // line from wrapping around.
  if (id.size() < 27 || id.size() > 119) return false;
  if (id.substr(id.size() - kClientIdSuffix.size()) != kClientIdSuffix) return false;
  return std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '_' || c == '-';
  });
}

// Asks for offline access with a forced consent screen so that Google issues a refresh token,
// without which google_connect gives up. The challenge is the hash of the verifier that
// google_connect sends later with the code.
std::string google_consent_url(const net::ServiceSettings& s, const std::string& client_id,
                               const std::string& challenge, const std::string& state,
                               const std::string& redirect_uri) {
  return s.google_consent_url + "?" +
         oauth::form_encode({{"client_id", client_id},
                             {"redirect_uri", redirect_uri},
                             {"response_type", "code"},
                             {"scope", s.google_scope},
                             {"code_challenge", challenge},
                             {"code_challenge_method", "S256"},
                             {"access_type", "offline"},
                             {"prompt", "consent"},
                             {"state", state}});
}

Result<Json> google_token_request(const net::ServiceSettings& s, const Form& form) {
  net::HttpClient client;
  net::HttpRequest r;
  r.method = "POST";
  r.url = s.google_token_url;
  r.headers = {{"content-type", "application/x-www-form-urlencoded"}};
  r.body = oauth::form_encode(form);
  r.timeout = s.google_timeout;
  auto out = client.send(r);
  if (!out.ok()) return fail(kUnreachable);
  const long status = out.response->status;
  Json reply = Json::parse(out.response->body, nullptr, /*allow_exceptions=*/false);
  // Checked before the status, so a 502 with an HTML page reads "Unexpected response from Google
  // (502)".
  if (reply.is_discarded())
    return fail("Unexpected response from Google (" + std::to_string(status) + ")");
  if (status >= 400) {
    // The code or refresh token is no longer accepted, so repeating the request can't help and the
    // user is told to reconnect.
    if (string_member(reply, "error") == std::optional<std::string>("invalid_grant"))
      return fail(kReconnect);
    // Prefers the description, then the bare error code, then nothing.
    std::string detail = string_member(reply, "error_description")
                             .value_or(string_member(reply, "error").value_or(""));
    return fail("Google sign-in failed: " + detail);
  }
  return reply;
}

Result<std::string> store_google_token(const Json& reply) {
  auto token = string_member(reply, "access_token");
  if (!token) return fail(kNoAccessToken);
  token_cache().store(*token, oauth::token_lifetime(reply));
  return *token;
}

// A missing item and one that can't be parsed look the same to callers: no credential.
std::optional<Secret> load_google_secret() {
  auto text = secrets::keychain_find(secrets::kGoogleItem);
  if (!text) return std::nullopt;
  return Secret::parse(*text);
}

Status save_google_secret(const Secret& secret) {
  return secrets::keychain_save(secrets::kGoogleItem, secret.to_json());
}

Status forget_google() {
  // The cache goes first, so the access token is dropped even when deleting the keyring item
  // fails.
  token_cache().clear();
  return secrets::keychain_delete(secrets::kGoogleItem);
}

namespace {

Result<std::string> access_token(Runtime& runtime, const net::ServiceSettings& s,
                                 const std::string& client_id) {
  // A cached token that is still valid saves both the keyring read and the request to Google.
  if (auto token = token_cache().valid_token()) return *token;
  auto secret = runtime.block_on([] { return load_google_secret(); });
  if (!secret) return fail(kReconnect);
  // A refresh token in the reply is ignored: the stored one stays.
  const Form form{{"grant_type", "refresh_token"},
                  {"refresh_token", secret->refresh_token},
                  {"client_id", client_id},
                  {"client_secret", secret->client_secret}};
  auto reply = runtime.block_on([&] { return google_token_request(s, form); });
  if (!reply) return reply.failure();
  return store_google_token(*reply);
}

}  // namespace

Result<CallReply> google_call(Runtime& runtime, const net::ServiceSettings& s,
                              const std::string& client_id, const std::string& method,
                              const std::string& url, const std::optional<std::string>& json_body) {
  net::HttpClient client;
  auto delay = s.google_first_backoff;
  for (int attempt = 0;; ++attempt) {
    // Asked for on each pass, since the token may expire during a wait or have just been cleared
    // after a 401.
    auto token = access_token(runtime, s, client_id);
    if (!token) return token.failure();
    net::HttpRequest r;
    r.method = method;
    r.url = url;
    r.headers = {{"authorization", "Bearer " + *token}};
    if (json_body) {
      r.headers.emplace_back("content-type", "application/json");
      r.body = *json_body;
    }
    r.timeout = s.google_timeout;
    auto out = runtime.block_on([&] { return client.send(r); });
    // Network failures end the call at once; only replies with a status are retried.
    if (!out.ok()) return fail(kUnreachable);
    CallReply reply{out.response->status, parse_or_null(out.response->body)};
    // The last reply is returned whatever its status, so callers must check the status even on
    // success.
    if (attempt == kAttempts - 1) return reply;
    // A token can be refused before its cached lifetime ends. Clearing the cache makes the next
    // pass fetch a new one; a 401 on a later attempt goes back to the caller.
    if (reply.status == 401 && attempt == 0) {
      token_cache().clear();
      continue;
    }
    if (rate_limited(reply.status, reply.body)) {
      runtime.block_on([delay] { std::this_thread::sleep_for(delay); });
      // With a first delay of 1 s the waits are 1, 2 and 4 s before the fourth send. A 401 at the
      // start uses up one attempt without waiting, leaving 1 and 2 s.
      delay *= 2;
      continue;
    }
    return reply;
  }
}

// Takes Google's own message when the body has one, so a 404 with "Not Found" gives "Google
// Calendar error 404: Not Found".
std::string google_error_text(long status, const Json& body) {
  std::string m = "unknown error";
  const Json::json_pointer at("/error/message");
  if (body.is_object() && body.contains(at) && body.at(at).is_string())
    m = body.at(at).get<std::string>();
  // The lowercase copy serves only the comparison; the returned text keeps its original case.
  std::string lower = m;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (status == 403 && lower.find("has not been used") != std::string::npos)
    return "The Google Calendar API isn’t enabled in your Google Cloud project yet (step 2 of the "
           "setup).";
  return "Google Calendar error " + std::to_string(status) + ": " + m;
}

Status google_connect(Runtime& runtime, const std::string& client_id_arg,
                      const std::string& client_secret_arg) {
  const net::ServiceSettings s = net::service_settings();
  std::string client_id = trimmed(client_id_arg);
  std::string secret = trimmed(client_secret_arg);
  if (!is_valid_client_id(client_id)) return fail(kBadClientId);
  // An empty field means "use the stored secret", so reconnecting doesn't require pasting it
  // again.
  if (secret.empty()) {
    auto stored = runtime.block_on([] { return load_google_secret(); });
    if (stored) secret = stored->client_secret;
  }
  // Also catches the case where the field was empty and nothing was stored.
  if (secret.size() < 10) return fail(kPasteSecret);

  auto signed_in = oauth::sign_in_for_code(
      runtime, s, s.google_port, kLabel,
      [&](const std::string& challenge, const std::string& state, const std::string& redirect) {
        return google_consent_url(s, client_id, challenge, state, redirect);
      });
  if (!signed_in) return signed_in.failure();

  // The redirect address must equal the one in the consent request, and the verifier must match
  // its challenge, or Google refuses the code.
  const Form form{{"grant_type", "authorization_code"},
                  {"code", signed_in->code},
                  {"redirect_uri", signed_in->redirect_uri},
                  {"client_id", client_id},
                  {"client_secret", secret},
                  {"code_verifier", signed_in->verifier}};
  auto reply = runtime.block_on([&] { return google_token_request(s, form); });
  if (!reply) return reply.failure();
  auto refresh = string_member(*reply, "refresh_token");
  if (!refresh) return fail(kNoOffline);
  Secret stored{secret, *refresh};
  // Saved before the access token is cached, so a failed save leaves the cache as it was.
  Status saved = runtime.block_on([&] { return save_google_secret(stored); });
  if (!saved) return saved;
  auto token = store_google_token(*reply);
  if (!token) return token.failure();
  return {};
}

Status google_disconnect(Runtime& runtime) {
  return runtime.block_on([] { return forget_google(); });
}

}  // namespace quillbee::google
