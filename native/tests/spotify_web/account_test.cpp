// The Spotify account commands through the dispatcher, against a loopback
// stand-in for the accounts service and the Web API.
#include "spotify_web/account.h"

#include <gtest/gtest.h>

#include "../support/services/command_harness.h"
#include "../support/services/fake_browser.h"
#include "../support/services/fake_http_server.h"
#include "../support/services/fake_oauth_service.h"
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

// Thirty-two hexadecimal digits in mixed case, a form both commands accept; ConnectFailures shows
// that the short "0123" is refused.
constexpr const char* kClientId = "0123456789abcdefABCDEF0123456789";


// `extra` is spliced in raw after the name, so it must start with its own comma. With "a" and no
// extra the result is {"uri":"spotify:playlist:a","name":"P a"}.
std::string playlist(const std::string& id, const std::string& extra = "") {
  return R"({"uri":"spotify:playlist:)" + id + R"(","name":"P )" + id + "\"" + extra + "}";
}

// An empty `next` becomes a JSON null, which marks the last page. Any other value is quoted
// without escaping, so it must hold no quotes or backslashes.
std::string page(const std::vector<std::string>& items, const std::string& next) {
  std::string out = R"({"items":[)";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + "],\"next\":" + (next.empty() ? "null" : "\"" + next + "\"") + "}";
}

// Each test queues replies on the fake service, sends commands through the harness, then checks
// the recorded requests, the keyring and the token cache. The settings and the cache outlive a
// single test, so SetUp and TearDown both deal with them.
class SpotifyAccount : public ::testing::Test {
 protected:
  void SetUp() override {
    // A token left by an earlier test would let a playlists call skip the refresh that a test
    // wants to see.
    spotify::token_cache().clear();
    // The lookup finds no variable at all, so the settings start from their defaults whatever the
    // machine's environment holds.
    settings_ = net::settings_from_environment([](const char*) { return std::nullopt; });
    settings_.spotify_authorize_url = spotify_.base() + "/authorize";
    settings_.spotify_token_url = spotify_.base() + "/api/token";
    settings_.spotify_api_base = spotify_.base();
    // Port 0 conventionally asks the system for a free port, so runs don't compete for a fixed
    // one. The status command prints the setting itself, hence the 0 in the redirectUri expected
    // later.
    settings_.spotify_port = 0;
    settings_.sign_in_deadline = std::chrono::milliseconds(5000);
    settings_.sign_in_poll = std::chrono::milliseconds(5);
    browser_ = std::make_shared<FakeBrowser>();
    // The lambda holds its own shared pointer, so the browser lives as long as the installed
    // callback does, without a reference to the fixture.
    auto b = browser_;
    settings_.open_browser = [b](const std::string& url) { return b->open(url); };
    net::set_service_settings(settings_);
  }
  void TearDown() override {
    // This runs before the members are destroyed, so the global settings no longer point at the
    // fake server when it goes away.
    net::reset_service_settings();
    spotify::token_cache().clear();
  }
  // Reads the keyring directly rather than through a command, so a test sees what was really
  // saved; nullopt means no entry.
  std::optional<std::string> stored() { return keyring_.keyring().get("Quillbee Spotify", "refresh_token"); }
  testing::Answer playlists(const std::string& id = kClientId) {
    return harness_.call("spotify_playlists", Json{{"clientId", id}}.dump());
  }

  MemoryKeyringScope keyring_;
  // The path matches the one in spotify_token_url. In the tests requests(true) gives the token
  // calls and requests(false) the Web API calls.
  FakeOAuthService spotify_{"/api/token"};
  net::ServiceSettings settings_;
  std::shared_ptr<FakeBrowser> browser_;
  // Declared last and so destroyed first, while the keyring, server and browser are still there.
  CommandHarness harness_;
};

TEST_F(SpotifyAccount, ConnectWithTrimmedIdStoresRefreshToken) {
  // An hour's lifetime keeps A1 valid for the playlists call at the end of this test.
  spotify_.token({{200, R"({"access_token":"A1","refresh_token":"R1","expires_in":3600})"}});
  auto a = harness_.call("spotify_connect", Json{{"clientId", std::string("  ") + kClientId + " "}}.dump());
  ASSERT_TRUE(a.ok) << a.body;
  std::vector<std::string> names;
  // The names are collected in URL order, so the comparison fixes the order of the parameters as
  // well as their presence.
  for (auto& [k, v] : testing::query_pairs(browser_->last_url())) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"client_id", "response_type", "redirect_uri",
                                             "code_challenge_method", "code_challenge", "scope",
                                             "state"}));
  EXPECT_EQ(browser_->param("scope"), "playlist-read-private playlist-read-collaborative");
  EXPECT_NE(browser_->last_page().find("Spotify is connected."), std::string::npos);
  // query_pairs is used on whole URLs elsewhere, so the form body gets a leading "?" to read as a
  // query.
  auto form = testing::query_pairs("?" + spotify_.requests(true)[0].body);
  ASSERT_EQ(form.size(), 5u);  // no client secret
  EXPECT_EQ(form[0].second, "authorization_code");
  // OAuth requires the code exchange to repeat the redirect URI of the authorization request.
  EXPECT_EQ(form[2].second, browser_->param("redirect_uri"));
  EXPECT_EQ(form[3].second, kClientId);
  // This is the PKCE check: hashing the verifier sent with the code must give the challenge that
  // went out earlier in the browser URL.
  EXPECT_EQ(net::base64url(net::sha256(form[4].second)), browser_->param("code_challenge"));
  EXPECT_EQ(stored().value_or(""), "R1");
  // Still "not connected": the status record is fixed.
  EXPECT_EQ(harness_.call("spotify_account_status").body,
            R"({"connected":false,"clientId":null,"redirectUri":"http://127.0.0.1:0/callback"})");
  // The cached token serves the playlists: no refresh.
  spotify_.api({{200, page({playlist("a")}, "")}});
  EXPECT_TRUE(playlists().ok);
  // The one token request is the code exchange made while connecting.
  EXPECT_EQ(spotify_.requests(true).size(), 1u);
  EXPECT_EQ(spotify_.requests(false)[0].header("authorization"), "Bearer A1");
  EXPECT_EQ(spotify_.requests(false)[0].target, "/v1/me/playlists?limit=50");
}

TEST_F(SpotifyAccount, ConnectFailures) {
  EXPECT_EQ(harness_.call("spotify_connect", R"({"clientId":"0123"})").body, spotify::kBadClientId);
  spotify_.token({{200, R"({"access_token":"A1","refresh_token":"R1"})"}});
  keyring_.keyring().fail_stores("Could not save to the keyring");
  EXPECT_EQ(harness_.call("spotify_connect", Json{{"clientId", kClientId}}.dump()).body,
            "Could not save to the keyring");
  EXPECT_FALSE(spotify::token_cache().valid_token());  // nothing cached then
  // A text error_description wins. One of another type gives "unknown error" and does not fall
  // back to the error code, which is shown only when the description is absent. A body that isn't
  // JSON is reported by its status, here 503, and a 200 without an access token has its own
  // message.
  struct Case {
    CannedReply reply;
    std::string error;
  } cases[] = {
      {{400, R"({"error":"invalid_grant","error_description":"Invalid code"})"},
       "Spotify sign-in failed: Invalid code"},
      {{400, R"({"error":"invalid_grant","error_description":5})"},
       "Spotify sign-in failed: unknown error"},
      {{400, R"({"error":"invalid_client"})"}, "Spotify sign-in failed: invalid_client"},
      {{400, R"([])"}, "Spotify sign-in failed: unknown error"},
      {{503, "oops", "text/plain"}, "Unexpected response from Spotify (503)"},
      {{200, R"({"token_type":"Bearer"})"}, "Spotify didn’t return an access token"},
  };
  for (const auto& c : cases) {
    spotify_.token({c.reply});
    EXPECT_EQ(harness_.call("spotify_connect", Json{{"clientId", kClientId}}.dump()).body, c.error);
  }
  // A reply without a refresh token still counts as connected.
  spotify_.token({{200, R"({"access_token":"A2"})"}});
  EXPECT_EQ(harness_.call("spotify_connect", Json{{"clientId", kClientId}}.dump()).body, "null");
}

TEST_F(SpotifyAccount, PlaylistsNeedAValidIdAndAToken) {
  EXPECT_EQ(playlists(std::string(" ") + kClientId).body, spotify::kNeedsReconnecting);  // not trimmed
  EXPECT_EQ(playlists().body, spotify::kNeedsReconnecting);  // no refresh token stored
  keyring_.keyring().put("Quillbee Spotify", "refresh_token", "R0");
  // A lifetime of 30 seconds counts as zero once cached: the token serves the call that fetched it
  // but not the next one.
  spotify_.token({{200, R"({"access_token":"A1","refresh_token":"R9","expires_in":30})"}});
  spotify_.api({{200, page({}, "")}});
  EXPECT_EQ(playlists().body, "[]");
  EXPECT_EQ(stored().value_or(""), "R9");  // a new refresh token replaces the stored one
  // The first recorded token request carries R0, which also shows that the two refused calls above
  // sent none.
  auto form = testing::query_pairs("?" + spotify_.requests(true)[0].body);
  EXPECT_EQ(form, (std::vector<std::pair<std::string, std::string>>{
                      {"grant_type", "refresh_token"}, {"refresh_token", "R0"}, {"client_id", kClientId}}));
  EXPECT_EQ(playlists().body, "[]");  // lifetime 0: refreshed again
  EXPECT_EQ(spotify_.requests(true).size(), 2u);
}

TEST_F(SpotifyAccount, PagingAndItsLimits) {
  // Putting a token straight into the cache lets the test run without a sign-in or a stored
  // refresh token.
  spotify::token_cache().store("T", std::chrono::seconds(100));
  const std::string next = spotify_.base() + "/v1/me/playlists?offset=";
  std::vector<CannedReply> pages;
  // All seven pages name a next one, so only the page limit can end the listing. Page 0 links to
  // offset=0, which is why the second request, at index 1, has that target.
  for (int i = 0; i < 7; ++i) pages.push_back({200, page({playlist("p" + std::to_string(i))}, next + std::to_string(i))});
  spotify_.api(pages);
  auto a = playlists();
  ASSERT_TRUE(a.ok) << a.body;
  EXPECT_EQ(a.json().size(), 6u);  // a seventh page is never fetched
  EXPECT_EQ(spotify_.requests(false).size(), 6u);
  EXPECT_EQ(spotify_.requests(false)[1].target, "/v1/me/playlists?offset=0");

  // A next link is followed only when it lies under the API base. Another host and a cut-off piece
  // of the base both end the listing after one page, while any path under the base, such as /x, is
  // fetched.
  struct Case {
    std::string next;
    size_t pages;
  } cases[] = {{"https://other.example/v1/me/playlists?offset=1", 1},
               {spotify_.base().substr(0, 20), 1},
               {spotify_.base() + "/x", 2}};
  for (const auto& c : cases) {
    // The recorded requests pile up over the loop, so each case counts only the ones it added.
    size_t before = spotify_.requests(false).size();
    spotify_.api({{200, page({playlist("a")}, c.next)}, {200, page({playlist("b")}, "")}});
    ASSERT_TRUE(playlists().ok);
    EXPECT_EQ(spotify_.requests(false).size() - before, c.pages) << c.next;
  }
}

TEST_F(SpotifyAccount, PageAnswers) {
  spotify::token_cache().store("T", std::chrono::seconds(100));
  const std::string next = spotify_.base() + "/v1/me/playlists?offset=50";
  spotify_.api({{200, page({playlist("a")}, next)}, {500, R"({"error":{"status":500}})"}});
  EXPECT_EQ(playlists().json().size(), 1u);  // a 500 with JSON ends the listing quietly
  spotify_.api({{200, page({playlist("a")}, next)}, {502, "<html>", "text/html"}});
  EXPECT_EQ(playlists().body, "Unexpected response from Spotify (502)");  // and discards the rest
  spotify_.api({{403, "{}"}});
  // A 403 must leave the token cached: the keyring holds no refresh token here, so the 401 case
  // below could not get another.
  EXPECT_EQ(playlists().body, spotify::kRefused);
  spotify_.api({{401, "{}"}});
  EXPECT_EQ(playlists().body, spotify::kReconnect);
  EXPECT_FALSE(spotify::token_cache().valid_token());
}

TEST_F(SpotifyAccount, PlaylistSummaries) {
  // The last image is taken, and only if it is https. A "tracks" key wins over "items" even when
  // it is null, so "c" counts 0 while "b", without that key, counts 4. A negative total becomes 0.
  // An item with no name, or whose URI is neither a playlist URI nor a web link, is skipped.
  struct Case {
    std::string item;
    std::string summary;  // "" : skipped
  } cases[] = {
      {playlist("a", R"(,"images":[{"url":"https://i/1"},{"url":"https://i/2"},{"url":"https://i/3"}],)"
                     R"("tracks":{"total":12},"owner":{"display_name":"Me"})"),
       R"({"uri":"spotify:playlist:a","name":"P a","imageUrl":"https://i/3","tracks":12,"owner":"Me"})"},
      {playlist("b", R"(,"images":[{"url":"http://i/1"}],"items":{"total":4})"),
       R"({"uri":"spotify:playlist:b","name":"P b","imageUrl":null,"tracks":4,"owner":""})"},
      {playlist("c", R"(,"tracks":null,"items":{"total":4},"images":[])"),
       R"({"uri":"spotify:playlist:c","name":"P c","imageUrl":null,"tracks":0,"owner":""})"},
      {playlist("d", R"(,"tracks":{"total":-1},"images":[{"url":"https://"}])"),
       R"({"uri":"spotify:playlist:d","name":"P d","imageUrl":"https://","tracks":0,"owner":""})"},
      {R"({"uri":"spotify:episode:x","name":"E"})", ""},
      {R"({"uri":"spotify:playlist:x"})", ""},
      {R"({"uri":"https://open.spotify.com/playlist/x","name":"W"})",
       R"({"uri":"https://open.spotify.com/playlist/x","name":"W","imageUrl":null,"tracks":0,"owner":""})"},
      {R"(5)", ""},
  };
  for (const auto& c : cases) {
    auto s = spotify::playlist_summary(Json::parse(c.item));
    // A skipped item compares as an empty string, which no dumped object can equal. Comparing the
    // dumped text also fixes the order of the keys.
    EXPECT_EQ(s ? s->dump() : "", c.summary) << c.item;
  }
}

// Both places that can hold a token are filled first, so the test would notice if either one
// survived.
TEST_F(SpotifyAccount, Disconnect) {
  keyring_.keyring().put("Quillbee Spotify", "refresh_token", "R0");
  spotify::token_cache().store("T", std::chrono::seconds(100));
  EXPECT_EQ(harness_.call("spotify_disconnect").body, "null");
  EXPECT_FALSE(stored().has_value());
  EXPECT_FALSE(spotify::token_cache().valid_token());
  EXPECT_EQ(harness_.call("spotify_disconnect").body, "null");  // again: still fine
}

// Runs without the fixture, so the default port 43821 shows up instead of the fixture's 0.
TEST(SpotifyAccountStatus, DefaultRedirect) {
  net::reset_service_settings();
  CommandHarness harness;
  EXPECT_EQ(harness.call("spotify_account_status").body,
            R"({"connected":false,"clientId":null,"redirectUri":"http://127.0.0.1:43821/callback"})");
}

}  // namespace
}  // namespace quillbee
