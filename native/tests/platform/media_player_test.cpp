// The MPRIS player seam against a fake player on a private session bus.
#include "platform/media_player.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../support/services/command_harness.h"
#include "../support/services/fake_mpris_player.h"
#include "../support/services/session_bus.h"
#include "net/service_settings.h"
#include "platform/env.h"

namespace quillbee::platform {
namespace {

using quillbee::testing::FakeMprisPlayer;
using quillbee::testing::FakeTrack;
using quillbee::testing::PrivateBus;

// Gives each test a private session bus, a fake player connected to it and a temp folder that
// serves as home. The fake does not own the player's bus name at first, so a test decides when the
// player counts as running. Nothing here touches the user's own session bus or player.
class MprisPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    bus_ = PrivateBus::start(&why);
    // Without a bus the test is skipped rather than failed. TearDown still runs then, with no fake
    // player and an empty folder path.
    if (!bus_) GTEST_SKIP() << why;
    fake_ = std::make_unique<FakeMprisPlayer>(bus_->address());
    // mkdtemp writes the chosen name into this array, so it cannot be a string constant.
    char tmpl[] = "/tmp/qb-mpris-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    // The fake player goes first, while the bus it is connected to is still there.
    fake_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  // Points the player at the private bus and the temp home. With no launchers given, only a name
  // on the bus can make it count as installed.
  MprisOptions options(std::vector<std::string> launchers = {}) {
    MprisOptions o;
    o.bus_address = bus_->address();
    o.call_timeout = std::chrono::milliseconds(1000);
    o.launchers = std::move(launchers);
    o.home = dir_.string();
    return o;
  }
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<FakeMprisPlayer> fake_;
  std::filesystem::path dir_;
};

TEST_F(MprisPlayerTest, NotRunningUntilTheNameIsOwned) {
  auto player = make_mpris_player(options());
  EXPECT_FALSE(player->running());
  EXPECT_FALSE(player->installed());
  auto report = player->status_report();
  // The report holds either a text or something else; asking for the text when it is not one
  // throws and fails the test.
  EXPECT_EQ(std::get<std::string>(report), "not-running");
  ASSERT_TRUE(fake_->own_name());
  EXPECT_TRUE(player->running());
  EXPECT_TRUE(player->installed());  // on the bus counts as installed
}

TEST_F(MprisPlayerTest, StatusReportLines) {
  ASSERT_TRUE(fake_->own_name());
  FakeTrack t;
  t.artists = {"A", "B"};
  // The report puts one field on each line, so a line break inside the title must become a space
  // or the later fields would shift.
  t.title = "Two\nlines";
  fake_->set_track(t);
  auto player = make_mpris_player(options());
  // The fields are state, title, artists joined by commas, album, artwork, length in milliseconds,
  // position in seconds with three decimals, and volume in percent.
  EXPECT_EQ(std::get<std::string>(player->status_report()),
            "playing\nTwo lines\nA, B\nAlbum\nhttps://i.example.test/art.jpg\n215000\n12.500\n42");
  t.playback = "Paused";
  fake_->set_track(t);
  EXPECT_EQ(std::get<std::string>(player->status_report()).substr(0, 7), "paused\n");
  t.playback = "Stopped";
  fake_->set_track(t);
  // A stopped player reports just the word, without the track lines that a paused one still has.
  EXPECT_EQ(std::get<std::string>(player->status_report()), "stopped");
}

TEST_F(MprisPlayerTest, CommandsReachThePlayer) {
  ASSERT_TRUE(fake_->own_name());
  auto player = make_mpris_player(options());
  // A command returns an error or nothing, so an empty result means success. The fake records the
  // calls, and their order is compared below.
  for (PlayerCommand c : {PlayerCommand{PlayerCommand::kPlayPause},
                          PlayerCommand{PlayerCommand::kNext},
                          PlayerCommand{PlayerCommand::kPrevious},
                          PlayerCommand{PlayerCommand::kRaise},
                          PlayerCommand{PlayerCommand::kSetVolume, 55},
                          PlayerCommand{PlayerCommand::kOpenUri, 0, "spotify:track:abc"}})
    EXPECT_FALSE(player->perform(c).has_value());
  // The volume is given in percent, while MPRIS takes a fraction, so 55 arrives as 0.55.
  EXPECT_EQ(fake_->calls(), (std::vector<std::string>{"PlayPause", "Next", "Previous", "Raise",
                                                      "Set Volume 0.550000",
                                                      "OpenUri spotify:track:abc"}));
}

TEST_F(MprisPlayerTest, ErrorsAreClassified) {
  ASSERT_TRUE(fake_->own_name());
  auto player = make_mpris_player(options());
  // A denied access is told apart from other failures of the player, which pass on the player's
  // own message.
  fake_->fail_methods_with("org.freedesktop.DBus.Error.AccessDenied", "Rejected");
  auto e = player->perform(PlayerCommand{PlayerCommand::kNext});
  ASSERT_TRUE(e.has_value());
  EXPECT_TRUE(e->refused);
  fake_->fail_methods_with("org.mpris.Error.Failed", "Player busy");
  e = player->perform(PlayerCommand{PlayerCommand::kNext});
  ASSERT_TRUE(e.has_value());
  EXPECT_FALSE(e->refused);
  EXPECT_EQ(e->message, "Player busy");

  // No bus listens at this path, so the call fails before any player is involved, and the error
  // must say that.
  MprisOptions gone = options();
  gone.bus_address = "unix:path=/nonexistent/quillbee-bus";
  e = make_mpris_player(gone)->perform(PlayerCommand{PlayerCommand::kNext});
  ASSERT_TRUE(e.has_value());
  EXPECT_TRUE(e->bus_unreachable);
}

TEST_F(MprisPlayerTest, LaunchersAndDetachedStart) {
  auto marker = dir_ / "started";
  auto launcher = dir_ / "bin" / "spotify";
  std::filesystem::create_directories(launcher.parent_path());
  std::ofstream(launcher) << "#!/bin/sh\necho \"$DBUS_SESSION_BUS_ADDRESS\" > '" << marker.string()
                          << "'\n";
  std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  // "~/" is the home folder.
  auto player = make_mpris_player(options({"/nonexistent/spotify", "~/bin/spotify"}));
  // The first launcher path does not exist, so the second one, found under the temp home, makes
  // the player count as installed.
  EXPECT_TRUE(player->installed());
  // Running depends on the bus name alone, which the fake does not own in this test.
  EXPECT_FALSE(player->running());
  player->launch();  // returns at once; the client runs on its own
  // The file appears (the shell's redirection) before its line is written:
  // wait for the whole line, for at most a bound no loaded machine reaches.
  std::string seen;
  // At 10 ms a round, 6000 rounds wait for about a minute at most.
  for (int i = 0; i < 6000; ++i) {
    std::ifstream in(marker);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The closing line break shows that the whole address has been written, and it is cut off
    // before the comparison.
    if (!text.empty() && text.back() == '\n') {
      seen = text.substr(0, text.size() - 1);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(seen, bus_->address());  // the client joins the same session bus

  // With neither the option nor the HOME variable set, "~/" leads nowhere and the launcher cannot
  // be found.
  MprisOptions no_home = options({"~/bin/spotify"});
  no_home.home = std::nullopt;
  // HOME is copied into a string before it is unset, because the pointer from getenv may not
  // outlive the change. It is put back below for later tests in the same process.
  std::string home = ::getenv("HOME") ? ::getenv("HOME") : "";
  ::unsetenv("HOME");
  EXPECT_FALSE(make_mpris_player(no_home)->installed());
  if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
}

// The two commands through the dispatcher, with the real MPRIS player seam.
TEST_F(MprisPlayerTest, CommandsThroughTheDispatcher) {
  ASSERT_TRUE(fake_->own_name());
  // The dispatcher finds the player through the shared environment, so it is set here and cleared
  // at the end, as are the service settings.
  env().player = make_mpris_player(options({"/bin/true"}));  // a launcher: installed
  net::ServiceSettings s = net::settings_from_environment([](const char*) { return std::nullopt; });
  s.spotify_action_pause = std::chrono::milliseconds(1);
  net::set_service_settings(s);
  // The harness calls commands by name with JSON arguments, so these checks cover argument parsing
  // and reply texts as well as the player.
  quillbee::testing::CommandHarness harness;
  auto status = harness.call("spotify_status");
  // The track is the fake's default one. The lines of the status report come back as JSON fields,
  // with the numbers as numbers.
  EXPECT_EQ(status.body,
            R"({"state":"playing","track":"Song","artist":"Artist","album":"Album",)"
            R"("artworkUrl":"https://i.example.test/art.jpg","durationMs":215000,)"
            R"("positionS":12.5,"volume":42})");
  auto control = harness.call("spotify_control", R"({"action":"volume","value":"+80"})");
  ASSERT_TRUE(control.ok) << control.body;
  // The sign does not make the value relative: "+80" sets the volume to 80 and is not added to the
  // current 42.
  EXPECT_EQ(control.json()["volume"], 80);
  // An unknown action is refused by the command itself, while the missing key below is refused
  // when the arguments are read.
  EXPECT_EQ(harness.call("spotify_control", R"({"action":"pause"})").body, "Unknown Spotify action");
  EXPECT_EQ(harness.call("spotify_control", "{}").body,
            "invalid args `action` for command `spotify_control`: command spotify_control missing "
            "required key action");
  // Once the name is released, the same player object must report not-running, so the state cannot
  // be remembered from earlier calls.
  fake_->release_name();
  EXPECT_EQ(harness.call("spotify_status").json()["state"], "not-running");
  env().player = nullptr;
  net::reset_service_settings();
}

}  // namespace
}  // namespace quillbee::platform
