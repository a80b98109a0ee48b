// The Google commands through the dispatcher, against a loopback stand-in
// for Google's token endpoint and Calendar API.
#include <gtest/gtest.h>

#include "../support/services/command_harness.h"
#include "../support/services/fake_browser.h"
#include "../support/services/fake_http_server.h"
#include "../support/services/fake_oauth_service.h"
#include "google/client.h"
#include "lib/time_zone.h"
#include "net/crypto.h"
#include "net/service_settings.h"

namespace quillbee {
namespace {

using testing::CannedReply;
using testing::CommandHarness;
using testing::FakeBrowser;
using testing::FakeHttpServer;
using testing::FakeOAuthService;
using testing::MemoryKeyringScope;
using testing::RecordedRequest;

constexpr const char* kClientId = "1234-abc.apps.googleusercontent.com";
// The tests recognise this credential by its values: R0 shows up in refresh forms, and a new
// sign-in replaces it.
constexpr const char* kStoredSecret = R"({"client_secret":"stored-secret-1","refresh_token":"R0"})";


// A successful refresh reply, with the lifetime in seconds. It carries no refresh_token, so it
// suits a refresh but not a first sign-in, which fails without one.
CannedReply token_reply(const std::string& access, int expires_in = 3600) {
  return {200, R"({"access_token":")" + access + R"(","expires_in":)" + std::to_string(expires_in) +
                   R"(,"token_type":"Bearer"})"};
}

class GoogleCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    google::token_cache().clear();
    // The lookup answers nullopt for every variable, so overrides set on the developer's machine
    // cannot change the results.
    settings_ = net::settings_from_environment([](const char*) { return std::nullopt; });
    settings_.google_consent_url = google_.base() + "/o/oauth2/v2/auth";
    settings_.google_token_url = google_.base() + "/token";
    settings_.google_calendar_base = google_.base() + "/calendar/v3";
    // Retried requests wait from this delay on, so a small value keeps the tests with repeated 503
    // and 500 replies fast.
    settings_.google_first_backoff = std::chrono::milliseconds(2);
    // Port 0 lets the system choose a free port, so a sign-in does not collide with whatever else
    // is running.
    settings_.google_port = 0;
    settings_.sign_in_deadline = std::chrono::milliseconds(5000);
    settings_.sign_in_poll = std::chrono::milliseconds(5);
    // Comes last because use_browser also installs settings_; a field set after it would need
    // another net::set_service_settings call.
    use_browser(FakeBrowser::kApprove);
  }
  // Without this, a later test could inherit addresses of a server that is gone or a token it
  // never asked for.
  void TearDown() override {
    net::reset_service_settings();
    google::token_cache().clear();
  }
  // Replaces the browser and installs the whole of settings_. The callback holds its own
  // shared_ptr, so the browser it opens stays alive even after browser_ has moved on to the next
  // one.
  void use_browser(FakeBrowser::Mode mode) {
    browser_ = std::make_shared<FakeBrowser>(mode);
    auto b = browser_;
    settings_.open_browser = [b](const std::string& url) { return b->open(url); };
    net::set_service_settings(settings_);
  }
  // Writes straight to the keyring under the service and account names the commands use, so a test
  // can begin already connected or with a damaged credential.
  void store_secret(const std::string& json = kStoredSecret) {
    keyring_.keyring().put("Quillbee Google", "account", json);
  }
  testing::Answer connect(const std::string& id, const std::string& secret) {
    return harness_.call("google_connect", Json{{"clientId", id}, {"clientSecret", secret}}.dump());
  }
  // Takes Json and not a string so that a test can also send a null calendar id.
  testing::Answer ensure(const Json& calendar_id) {
    return harness_.call("google_ensure_calendar",
                         Json{{"clientId", kClientId}, {"calendarId", calendar_id}}.dump());
  }

  MemoryKeyringScope keyring_;
  FakeOAuthService google_{"/token"};
  net::ServiceSettings settings_;
  std::shared_ptr<FakeBrowser> browser_;
  CommandHarness harness_;
};

// Follows one sign-in from end to end: the consent address, the code exchanged for tokens, the
// credential saved in the keyring and the access token kept for the next command.
TEST_F(GoogleCommands, ConnectSignsInStoresSecretAndCachesToken) {
  google_.token({{200, R"({"access_token":"A1","refresh_token":"R1","expires_in":3600})"}});
  // The blanks around both values must be trimmed; the form checked below carries them without.
  auto a = connect("  " + std::string(kClientId) + " ", " my-client-secret ");
  ASSERT_TRUE(a.ok) << a.body;
  EXPECT_EQ(a.body, "null");

  // The consent address and its parameters, in order.
  auto pairs = testing::query_pairs(browser_->last_url());
  std::vector<std::string> names;
  for (auto& [k, v] : pairs) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope",
                                             "code_challenge", "code_challenge_method",
                                             "access_type", "prompt", "state"}));
  EXPECT_EQ(browser_->param("client_id"), kClientId);
  EXPECT_EQ(browser_->param("scope"), "https://www.googleapis.com/auth/calendar.app.created");
  EXPECT_EQ(browser_->param("state").size(), 22u);
  EXPECT_NE(browser_->last_page().find("Google Calendar is connected."), std::string::npos);

  auto token_requests = google_.requests(true);
  ASSERT_EQ(token_requests.size(), 1u);
  // query_pairs expects an address with a query, so a question mark is put in front of the form
  // body to reuse it.
  auto form = testing::query_pairs("?" + token_requests[0].body);
  ASSERT_EQ(form.size(), 6u);
  EXPECT_EQ(form[0], (std::pair<std::string, std::string>{"grant_type", "authorization_code"}));
  EXPECT_EQ(form[1].second, "auth-code-1");
  // OAuth requires the exchange to repeat the redirect address the browser was sent with, so the
  // two are compared with each other.
  EXPECT_EQ(form[2].second, browser_->param("redirect_uri"));
  EXPECT_EQ(form[3].second, kClientId);
  EXPECT_EQ(form[4].second, "my-client-secret");
  EXPECT_EQ(form[5].first, "code_verifier");
  // This is the PKCE check: the browser carried only the hash, and the verifier sent with the code
  // must hash to it. Google would refuse the exchange if the two came from different values.
  EXPECT_EQ(net::base64url(net::sha256(form[5].second)), browser_->param("code_challenge"));
  EXPECT_EQ(token_requests[0].header("content-type"), "application/x-www-form-urlencoded");

  EXPECT_EQ(keyring_.keyring().get("Quillbee Google", "account").value_or(""),
            R"({"client_secret":"my-client-secret","refresh_token":"R1"})");
  // The token from the sign-in serves the next call: no refresh.
  google_.api({{204, ""}});
  EXPECT_TRUE(harness_.call("google_delete_calendar",
                            Json{{"clientId", kClientId}, {"calendarId", "c1"}}.dump()).ok);
  EXPECT_EQ(google_.requests(true).size(), 1u);
  EXPECT_EQ(google_.requests(false)[0].header("authorization"), "Bearer A1");
}

// Every refusal has to come before the browser opens, which the empty last address at the end
// confirms.
TEST_F(GoogleCommands, ConnectRefusesBadInputBeforeSigningIn) {
  std::string exactly_suffix = ".apps.googleusercontent.com";
  // The first id lacks the suffix and the second has a plus sign. The third is too long: the
  // suffix has 27 characters, so 93 letters are added to reach 120. The bare suffix gets past the
  // id check and fails on the secret instead.
  struct Case {
    std::string id, secret;
    const char* error;
  } cases[] = {
      {"abc", "long-enough-secret", google::kBadClientId},
      {"a+b" + exactly_suffix, "long-enough-secret", google::kBadClientId},
      {std::string(120 - exactly_suffix.size(), 'a') + exactly_suffix, "long-enough-secret",
       google::kBadClientId},
      {exactly_suffix, "", google::kPasteSecret},
      {kClientId, "short", google::kPasteSecret},
  };
  for (const auto& c : cases) EXPECT_EQ(connect(c.id, c.secret).body, c.error) << c.id;
  // A stored secret is held to the same length rule as a typed one, so it cannot stand in when it
  // is too short.
  store_secret(R"({"client_secret":"short","refresh_token":"R0"})");
  EXPECT_EQ(connect(kClientId, "").body, google::kPasteSecret);
  EXPECT_TRUE(browser_->last_url().empty());
}

// A secret of only blanks counts as not given, so the stored one is used and saved again beside
// the new refresh token R2. The reply also has no expires_in, and the sign-in still succeeds.
TEST_F(GoogleCommands, ConnectReusesStoredSecret) {
  store_secret();
  google_.token({{200, R"({"access_token":"A1","refresh_token":"R2"})"}});
  ASSERT_TRUE(connect(kClientId, "  ").ok);
  auto form = testing::query_pairs("?" + google_.requests(true)[0].body);
  EXPECT_EQ(form[4].second, "stored-secret-1");
  EXPECT_EQ(keyring_.keyring().get("Quillbee Google", "account").value_or(""),
            R"({"client_secret":"stored-secret-1","refresh_token":"R2"})");
}

// Goes through the sign-in stage by stage: consent denied, a wrong state, no browser, then replies
// that lack one of the two tokens. Each use_browser call installs a fresh browser, so no answer
// carries over from the stage before.
TEST_F(GoogleCommands, ConnectFailures) {
  use_browser(FakeBrowser::kDeny);
  EXPECT_EQ(connect(kClientId, "my-client-secret").body,
            "You cancelled the Google Calendar connection.");
  EXPECT_NE(browser_->last_page().find("The Google Calendar connection didn’t complete."),
            std::string::npos);
  use_browser(FakeBrowser::kWrongState);
  EXPECT_EQ(connect(kClientId, "my-client-secret").body,
            "Security check failed (state mismatch). Please try again.");
  use_browser(FakeBrowser::kRefuseToOpen);
  EXPECT_EQ(connect(kClientId, "my-client-secret").body, "No browser is available.");
  use_browser(FakeBrowser::kApprove);
  // An access token alone is not enough, because without a refresh token the connection would end
  // with that token's lifetime.
  google_.token({{200, R"({"access_token":"A1"})"}});
  EXPECT_EQ(connect(kClientId, "my-client-secret").body,
            "Google didn’t grant offline access. Try connecting again.");
  google_.token({{200, R"({"refresh_token":"R1"})"}});
  EXPECT_EQ(connect(kClientId, "my-client-secret").body, "Google didn’t return an access token");
  // The credential was saved before the access token was looked at.
  EXPECT_TRUE(keyring_.keyring().get("Quillbee Google", "account").has_value());
  // A failed sign-in must not touch the calendar API.
  EXPECT_TRUE(google_.requests(false).empty());
}

TEST_F(GoogleCommands, PortInUse) {
  // This server holds its port for the whole test, so the sign-in listener cannot bind to it.
  FakeHttpServer squatter;
  settings_.google_port = squatter.port();
  net::set_service_settings(settings_);
  EXPECT_EQ(connect(kClientId, "my-client-secret").body,
            "Couldn’t start the sign-in helper (port " + std::to_string(squatter.port()) +
                " is busy). Close other Quillbee windows and try again.");
}

// No case yields a usable token, so the cache stays empty and each ensure call goes back to the
// token endpoint.
TEST_F(GoogleCommands, TokenEndpointErrors) {
  store_secret();
  // Only invalid_grant asks the user to reconnect. Otherwise error_description is preferred to
  // error, and with neither the message ends after the colon. A body that is not JSON is reported
  // by its status, even when that is 200.
  struct Case {
    CannedReply reply;
    std::string error;
  } cases[] = {
      {{400, R"({"error":"invalid_grant"})"}, google::kReconnect},
      {{400, R"({"error":"invalid_client","error_description":"Unauthorized"})"},
       "Google sign-in failed: Unauthorized"},
      {{401, R"({"error":"invalid_client"})"}, "Google sign-in failed: invalid_client"},
      {{400, R"({})"}, "Google sign-in failed: "},
      {{502, "<html>", "text/html"}, "Unexpected response from Google (502)"},
      {{200, "not json"}, "Unexpected response from Google (200)"},
      {{200, R"({"token_type":"Bearer"})"}, "Google didn’t return an access token"},
  };
  for (const auto& c : cases) {
    google_.token({c.reply});
    EXPECT_EQ(ensure("cal").body, c.error);
  }
  EXPECT_TRUE(google_.requests(false).empty());
  // The refresh form, in order; the stored secret is kept whatever happens.
  auto form = testing::query_pairs("?" + google_.requests(true)[0].body);
  EXPECT_EQ(form, (std::vector<std::pair<std::string, std::string>>{
                      {"grant_type", "refresh_token"},
                      {"refresh_token", "R0"},
                      {"client_id", kClientId},
                      {"client_secret", "stored-secret-1"}}));
  EXPECT_TRUE(keyring_.keyring().get("Quillbee Google", "account").has_value());
}

// An absent credential and an unreadable one both lead to the reconnect message, while a server
// that cannot be reached gets its own.
TEST_F(GoogleCommands, NoSecretOrNoNetwork) {
  EXPECT_EQ(ensure("cal").body, google::kReconnect);
  store_secret("not json");
  EXPECT_EQ(ensure("cal").body, google::kReconnect);
  store_secret();
  int port;
  {
    // The server stops at the end of this block, which leaves a port number where nothing is
    // listening.
    FakeHttpServer gone;
    port = gone.port();
  }
  settings_.google_token_url = "http://127.0.0.1:" + std::to_string(port) + "/token";
  net::set_service_settings(settings_);
  EXPECT_EQ(ensure("cal").body, "Couldn’t reach Google. Check your internet connection.");
  // With a token in the cache the refresh is skipped, so this time the failure comes from the
  // calendar address and not from the token address.
  google::token_cache().store("T", std::chrono::seconds(100));
  settings_.google_calendar_base = "http://127.0.0.1:" + std::to_string(port) + "/calendar/v3";
  net::set_service_settings(settings_);
  EXPECT_EQ(ensure("cal").body, "Couldn’t reach Google. Check your internet connection.");
}

TEST_F(GoogleCommands, TokenReuseAndExpiry) {
  store_secret();
  // The last scripted reply is used again once the list runs out, so a single entry can serve
  // several requests.
  google_.token({token_reply("A1", 3600)});
  google_.api({{200, R"({"id":"cal"})"}});
  EXPECT_EQ(ensure("cal").body, "\"cal\"");
  EXPECT_EQ(ensure("cal").body, "\"cal\"");
  EXPECT_EQ(google_.requests(true).size(), 1u);
  google::token_cache().clear();
  google_.token({token_reply("A2", 30)});  // a lifetime of 0: serves only its own request
  EXPECT_EQ(ensure("cal").body, "\"cal\"");
  EXPECT_EQ(ensure("cal").body, "\"cal\"");
  // One refresh for A1, shared by two calls, plus one for each of the two calls under A2 makes
  // three.
  EXPECT_EQ(google_.requests(true).size(), 3u);
  EXPECT_EQ(google_.requests(false).back().header("authorization"), "Bearer A2");
}

// Checks which statuses are tried again, how often, and whether a new token is fetched in between.
TEST_F(GoogleCommands, Retries) {
  store_secret();
  google_.token({token_reply("A1")});
  // A steady 503 takes four calls, the first and three retries, all with one token. A 401 gets one
  // new token and one more try, hence two calls and two refreshes. A 403 is retried only when its
  // reason is one of the two rate limits. Where a 200 reply has no id, the answer is the id that
  // was asked for.
  struct Case {
    std::vector<CannedReply> replies;
    size_t calls;
    size_t refreshes;
    std::string answer;
  } cases[] = {
      {{{503, "{}"}}, 4, 1, "Google Calendar error 503: unknown error"},
      {{{429, "{}"}, {429, "{}"}, {200, "{}"}}, 3, 1, "\"cal\""},
      {{{401, "{}"}}, 2, 2, "Google Calendar error 401: unknown error"},
      {{{401, "{}"}, {200, "{}"}}, 2, 2, "\"cal\""},
      {{{403, R"({"error":{"errors":[{"reason":"rateLimitExceeded"}]}})"}, {200, "{}"}}, 2, 1, "\"cal\""},
      {{{403, R"({"error":{"errors":[{"reason":"userRateLimitExceeded"}]}})"}, {200, "{}"}}, 2, 1,
       "\"cal\""},
      {{{403, R"({"error":{"errors":[{"reason":"forbidden"}],"message":"No"}})"}}, 1, 1,
       "Google Calendar error 403: No"},
      {{{403, R"({"error":{"message":"Calendar API Has Not Been Used in project 1"}})"}}, 1, 1,
       "The Google Calendar API isn’t enabled in your Google Cloud project yet (step 2 of the "
       "setup)."},
  };
  // The server's request lists keep growing through the test, so each case counts from the totals
  // left by the one before.
  size_t calls_before = 0, refreshes_before = 0;
  for (const auto& c : cases) {
    // An empty cache makes every case start with one refresh, which is why refreshes is at least
    // 1.
    google::token_cache().clear();
    google_.api(c.replies);
    EXPECT_EQ(ensure("cal").body, c.answer);
    EXPECT_EQ(google_.requests(false).size() - calls_before, c.calls) << c.answer;
    EXPECT_EQ(google_.requests(true).size() - refreshes_before, c.refreshes) << c.answer;
    calls_before = google_.requests(false).size();
    refreshes_before = google_.requests(true).size();
  }
}

TEST_F(GoogleCommands, EnsureCalendar) {
  // A cached token keeps the token endpoint out of this test, so no token replies need scripting.
  google::token_cache().store("T", std::chrono::seconds(100));
  // A known calendar is looked up first, with its id escaped, so c@group becomes c%40group. Both
  // 404 and 410 mean it is gone and a new one is made, for which 200 and 201 are equally good. A
  // 204 to the lookup is reported as an error. A null id skips the lookup.
  struct Case {
    Json calendar_id;
    std::vector<CannedReply> replies;
    std::string answer;
    std::vector<std::string> requests;  // method and target
  } cases[] = {
      {"c@group", {{200, R"({"id":"c@group"})"}}, "\"c@group\"", {"GET /calendar/v3/calendars/c%40group"}},
      {"old", {{404, "{}"}, {200, R"({"id":"new"})"}}, "\"new\"",
       {"GET /calendar/v3/calendars/old", "POST /calendar/v3/calendars"}},
      {"old", {{410, "{}"}, {201, R"({"id":"new"})"}}, "\"new\"",
       {"GET /calendar/v3/calendars/old", "POST /calendar/v3/calendars"}},
      {"c", {{204, ""}}, "Google Calendar error 204: unknown error", {"GET /calendar/v3/calendars/c"}},
      {nullptr, {{200, R"({"id":"n1"})"}}, "\"n1\"", {"POST /calendar/v3/calendars"}},
      {"", {{200, R"({"id":"n1"})"}}, "\"n1\"", {"POST /calendar/v3/calendars"}},
      {"", {{200, R"({"summary":"x"})"}}, "Google didn’t return a calendar id",
       {"POST /calendar/v3/calendars"}},
      {"", {{400, R"({"error":{"message":"Bad"}})"}}, "Google Calendar error 400: Bad",
       {"POST /calendar/v3/calendars"}},
  };
  size_t before = 0;
  for (const auto& c : cases) {
    google_.api(c.replies);
    EXPECT_EQ(ensure(c.calendar_id).body, c.answer);
    auto reqs = google_.requests(false);
    std::vector<std::string> seen;
    // Starts at the count left by the previous case, so only this case's requests are compared.
    for (size_t i = before; i < reqs.size(); ++i) seen.push_back(reqs[i].method + " " + reqs[i].target);
    EXPECT_EQ(seen, c.requests) << c.answer;
    before = reqs.size();
  }
  // The last case ends in a creation, so the newest request is a POST whose body can be checked.
  auto post = google_.requests(false).back();
  // The time zone is the one of the machine running the test, so it is computed here and not
  // written out.
  EXPECT_EQ(post.body, R"({"description":"Deadlines, classes, study sessions and your daily plan )"
                       R"(from Quillbee. Managed by the app — changes here may be overwritten.",)"
                       R"("summary":"Quillbee","timeZone":")" + local_time_zone() + "\"}");
  EXPECT_EQ(post.header("content-type"), "application/json");
}

TEST_F(GoogleCommands, DeleteCalendar) {
  google::token_cache().store("T", std::chrono::seconds(100));
  // A calendar that is already gone, by 404 or 410, counts as deleted, so repeating the command
  // does no harm. Other errors, such as 403, are passed on.
  for (auto [status, answer] : std::vector<std::pair<int, std::string>>{
           {204, "null"}, {404, "null"}, {410, "null"}, {403, "Google Calendar error 403: unknown error"}}) {
    google_.api({{status, ""}});
    EXPECT_EQ(harness_.call("google_delete_calendar",
                            Json{{"clientId", kClientId}, {"calendarId", "c"}}.dump()).body,
              answer);
  }
  EXPECT_EQ(google_.requests(false)[0].method, "DELETE");
}

// Each operation gets its own result in the order given, and one that fails does not stop those
// after it.
TEST_F(GoogleCommands, ApplyBatch) {
  google::token_cache().store("T", std::chrono::seconds(100));
  // Replies are used up in the order requests are made, so this list must follow the operations.
  // The unknown kind move sends nothing and takes no reply. The delete that meets a 500 takes
  // four, the first try and three retries. That makes nine replies for nine requests.
  google_.api({{200, R"({"id":"e1"})"},     // create
               {404, "{}"},                 // update of a deleted event…
               {200, R"({"id":"e2"})"},     // …made again
               {404, "{}"},                 // delete of something gone
               {500, R"({"error":{"message":"x"}})"}, {500, "{}"}, {500, "{}"}, {500, "{}"},
               {200, "{}"}});               // create without id in the reply
  Json ops = Json::array({
      {{"kind", "create"}, {"key", "k1"}, {"body", {{"summary", "A"}}}},
      {{"kind", "move"}, {"key", "k2"}},
      {{"kind", "update"}, {"key", "k3"}, {"eventId", "old"}, {"body", {{"summary", "B"}}}},
      {{"kind", "delete"}, {"key", "k4"}, {"eventId", "gone"}},
      {{"kind", "delete"}, {"key", "k5"}, {"eventId", "busy"}},
      {{"kind", "update"}, {"key", "k6"}, {"eventId", nullptr}, {"body", {{"summary", "C"}}}},
  });
  auto a = harness_.call("google_apply",
                         Json{{"clientId", kClientId}, {"calendarId", "cal"}, {"ops", ops}}.dump());
  ASSERT_TRUE(a.ok) << a.body;
  // The kind tells what was done, not what was asked: k3 and k6 were updates but ended as creates.
  // A delete that worked has a null eventId, while the failed one keeps "busy", so the caller
  // still knows which event remains.
  EXPECT_EQ(a.body,
            R"([{"key":"k1","kind":"create","eventId":"e1","error":null},)"
            R"({"key":"k2","kind":"move","eventId":null,"error":"Unknown operation"},)"
            R"({"key":"k3","kind":"create","eventId":"e2","error":null},)"
            R"({"key":"k4","kind":"delete","eventId":null,"error":null},)"
            R"({"key":"k5","kind":"delete","eventId":"busy","error":"Google Calendar error 500: unknown error"},)"
            R"({"key":"k6","kind":"create","eventId":null,"error":null}])");
  auto reqs = google_.requests(false);
  std::vector<std::string> seen;
  for (auto& r : reqs) seen.push_back(r.method + " " + r.target);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "POST /calendar/v3/calendars/cal/events",
                      "PUT /calendar/v3/calendars/cal/events/old",
                      "POST /calendar/v3/calendars/cal/events",
                      "DELETE /calendar/v3/calendars/cal/events/gone",
                      "DELETE /calendar/v3/calendars/cal/events/busy",
                      "DELETE /calendar/v3/calendars/cal/events/busy",
                      "DELETE /calendar/v3/calendars/cal/events/busy",
                      "DELETE /calendar/v3/calendars/cal/events/busy",
                      "POST /calendar/v3/calendars/cal/events"}));
  EXPECT_EQ(reqs[1].body, R"({"summary":"B"})");
}

// Unlike an unknown kind, a missing body ends the whole command with an error in place of the
// result list. k4 is never sent, which leaves two requests.
TEST_F(GoogleCommands, ApplyStopsAtMissingBody) {
  google::token_cache().store("T", std::chrono::seconds(100));
  google_.api({{200, R"({"id":"e"})"}});
  Json ops = Json::array({
      {{"kind", "create"}, {"key", "k1"}, {"body", {{"summary", "A"}}}},
      {{"kind", "create"}, {"key", "k2"}, {"body", {{"summary", "B"}}}},
      {{"kind", "update"}, {"key", "k3"}, {"eventId", "e"}, {"body", nullptr}},
      {{"kind", "create"}, {"key", "k4"}, {"body", {{"summary", "D"}}}},
  });
  auto a = harness_.call("google_apply",
                         Json{{"clientId", kClientId}, {"calendarId", "cal"}, {"ops", ops}}.dump());
  EXPECT_EQ(a.body, "Missing event body");
  EXPECT_EQ(google_.requests(false).size(), 2u);  // the first two stay applied
  // A missing kind is refused while the arguments are read, so the answer names the field and the
  // command.
  a = harness_.call("google_apply", Json{{"clientId", kClientId}, {"calendarId", "cal"},
                                         {"ops", Json::array({{{"key", "k"}}})}}.dump());
  EXPECT_EQ(a.body, "invalid args `ops` for command `google_apply`: missing field `kind`");
}

// Both the keyring entry and the cached token have to go.
TEST_F(GoogleCommands, Disconnect) {
  store_secret();
  google::token_cache().store("T", std::chrono::seconds(100));
  EXPECT_EQ(harness_.call("google_disconnect").body, "null");
  EXPECT_FALSE(keyring_.keyring().get("Quillbee Google", "account").has_value());
  EXPECT_FALSE(google::token_cache().valid_token());
  // Had the token survived in the cache, this call would have gone to the calendar API instead of
  // asking to reconnect.
  EXPECT_EQ(ensure("cal").body, google::kReconnect);
}

// Uses no fixture, since the command needs neither a credential nor a server. The expected value
// goes through Json so that it is quoted as the answer is.
TEST(GoogleTimezone, AnswersWithoutATask) {
  CommandHarness harness;
  EXPECT_EQ(harness.call("google_timezone").body, Json(local_time_zone()).dump());
}

}  // namespace
}  // namespace quillbee
