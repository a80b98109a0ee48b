// The whole program against loopback stand-ins given through the address
// overrides: a Google credential in the real keyring, Google's token endpoint
// and Calendar API, and the Spotify client on the session bus.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "../support/services/fake_http_server.h"
#include "../support/services/fake_mpris_player.h"
#include "../support/services/headless_program.h"
#include "../support/services/session_bus.h"
#include "secrets/secret_store.h"

namespace quillbee {
namespace {

using testing::CannedReply;
using testing::FakeHttpServer;
using testing::HeadlessProgram;
using testing::RecordedRequest;

TEST(ServicesProgram, GoogleCalendarThroughOverrides) {
  // The credential has to be stored before the program is called, because the program reads it
  // from the keyring on this same bus.
  QB_START_KEYRING_OR_SKIP(keyring);
  ASSERT_TRUE(secrets::keychain_save(secrets::kGoogleItem,
                                     R"({"client_secret":"secret-123456","refresh_token":"R1"})")
                  .ok());
  // One server plays both roles: the path /token gets an access token, any other request gets a
  // calendar id.
  FakeHttpServer google([](const RecordedRequest& r) {
    if (r.target == "/token") return CannedReply{200, R"({"access_token":"A1","expires_in":3600})"};
    return CannedReply{200, R"({"id":"made-1"})"};
  });
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/qb-program-XXXXXX";
  std::filesystem::path root = ::mkdtemp(tmpl);
  std::string why;
  auto program = HeadlessProgram::start(
      (root / "data").string(),
      {"DBUS_SESSION_BUS_ADDRESS=" + keyring->bus().address(),
       "QUILLBEE_GOOGLE_OAUTH_BASE=" + google.base(), "QUILLBEE_GOOGLE_API_BASE=" + google.base()},
      &why);
  ASSERT_TRUE(program) << why;
  // With a null calendarId there is nothing to look up, so exactly two requests follow: the token
  // refresh and the POST that creates the calendar.
  auto a = program->call("google_ensure_calendar",
                         R"({"clientId":"1-a.apps.googleusercontent.com","calendarId":null})");
  EXPECT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.body, "\"made-1\"");
  auto reqs = google.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].target, "/token");
  EXPECT_EQ(reqs[1].method + " " + reqs[1].target, "POST /calendar/v3/calendars");
  EXPECT_EQ(reqs[1].header("authorization"), "Bearer A1");
  EXPECT_EQ(program->call("google_disconnect").body, "null");
  EXPECT_FALSE(secrets::keychain_find(secrets::kGoogleItem).has_value());
  // The program is let go before the directory that holds its data is removed.
  program.reset();
  std::filesystem::remove_all(root);
}

TEST(ServicesProgram, SpotifyStatusOnTheSessionBus) {
  std::string why;
  auto bus = testing::PrivateBus::start(&why);
  if (!bus) GTEST_SKIP() << why;
  testing::FakeMprisPlayer player(bus->address());
  // The player must own its bus name before the program asks for its status.
  ASSERT_TRUE(player.own_name());
  char tmpl[] = "/tmp/qb-program-XXXXXX";
  std::filesystem::path root = ::mkdtemp(tmpl);
  auto program = HeadlessProgram::start((root / "data").string(),
                                        {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()}, &why);
  ASSERT_TRUE(program) << why;
  auto a = program->call("spotify_status");
  EXPECT_EQ(a.status, 200);
  // MPRIS counts time in microseconds and volume as a fraction, so a track of 215 seconds has to
  // come out as 215000 ms and a volume of 0.42 as 42.
  EXPECT_EQ(a.body, R"({"state":"playing","track":"Song","artist":"Artist","album":"Album",)"
                    R"("artworkUrl":"https://i.example.test/art.jpg","durationMs":215000,)"
                    R"("positionS":12.5,"volume":42})");
  a = program->call("spotify_control", R"({"action":"next"})");
  EXPECT_EQ(a.status, 200) << a.body;
  // The action "next" must reach the player as one call of the MPRIS method Next.
  EXPECT_EQ(player.calls(), std::vector<std::string>{"Next"});
  program.reset();
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace quillbee
