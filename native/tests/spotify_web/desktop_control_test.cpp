/*
 * Runs the desktop player actions against a scripted player instead of a real client. Each test
 * sets the player's state, calls run_spotify_action or read_player_status, and then looks at the
 * result and at the commands the player recorded. An action passes through the checks for an
 * installed client and a valid request before a command is performed, and a successful one returns
 * the player's status. The last test covers the function that tells a refusal of control from
 * other errors.
 */
#include "spotify_web/desktop_control.h"

#include <gtest/gtest.h>

namespace quillbee::spotify {
namespace {

using platform::PlayerCommand;
using platform::PlayerError;

// The public fields are both the script and the record: tests set the first five and read the
// counters and `performed` afterwards.
class ScriptedPlayer final : public platform::MediaPlayer {
 public:
  bool is_installed = true;
  bool is_running = true;
  // With 3, checks 1 to 3 still say no and the fourth says yes. The default of -1 means that a
  // launch never makes it run.
  int running_after_polls = -1;  // becomes running after this many running() checks once launched
  std::optional<PlayerError> error;
  // Eight lines in a fixed order: state, track, artist, album, artwork URL, duration in
  // milliseconds, position in seconds and volume.
  std::string report = "playing\nT\nA\nB\nhttps://a\n1000\n1.5\n30";
  std::vector<PlayerCommand> performed;
  int launches = 0;
  int running_checks = 0;

  bool installed() override { return is_installed; }
  bool running() override {
    ++running_checks;
    // The check is counted before the comparison, so the one made before the launch counts towards
    // the number too.
    if (launches && running_after_polls >= 0 && running_checks > running_after_polls) is_running = true;
    return is_running;
  }
  void launch() override { ++launches; }
  std::variant<std::string, PlayerError> status_report() override {
    if (error) return *error;
    return report;
  }
  std::optional<PlayerError> perform(const PlayerCommand& c) override {
    // The command is recorded even when an error is about to be returned, so `performed` lists
    // attempts, not successes.
    performed.push_back(c);
    return error;
  }
};

// Waits of one millisecond keep the tests quick; the 40 is the number of polls for a launched
// client.
constexpr ControlTiming kFast{std::chrono::milliseconds(1), 40, std::chrono::milliseconds(1),
                              std::chrono::milliseconds(1)};

TEST(DesktopControl, NotInstalledComesFirst) {
  ScriptedPlayer p;
  p.is_installed = false;
  // "play" and "Next" are unknown actions and "volume" lacks its value, yet all get the
  // not-installed message, so that check precedes any look at the request.
  for (const char* action : {"playpause", "play", "Next", "volume"}) {
    auto r = run_spotify_action(p, action, std::nullopt, kFast);
    EXPECT_EQ(r.error(), "Spotify isn’t installed on this computer.") << action;
  }
  auto status = read_player_status(p);
  ASSERT_TRUE(status.ok());
  // Reading the status treats a missing client as a state, while running an action treats it as an
  // error.
  EXPECT_EQ(status->state, "not-installed");
  EXPECT_TRUE(p.performed.empty());
}

TEST(DesktopControl, ActionsAndTheirCommands) {
  struct Case {
    const char* action;
    std::optional<std::string> value;
    PlayerCommand::Kind kind;
    int volume;
    std::string uri;
  } cases[] = {
      {"playpause", "ignored", PlayerCommand::kPlayPause, 0, ""},
      {"next", std::nullopt, PlayerCommand::kNext, 0, ""},
      {"previous", std::nullopt, PlayerCommand::kPrevious, 0, ""},
      {"open", std::nullopt, PlayerCommand::kRaise, 0, ""},
      {"volume", "+7", PlayerCommand::kSetVolume, 7, ""},
      {"volume", "101", PlayerCommand::kSetVolume, 100, ""},
      {"volume", "255", PlayerCommand::kSetVolume, 100, ""},
      {"play_uri", "  spotify:track:4uLU6hMCjMI75M1A2tKUQC ", PlayerCommand::kOpenUri, 0,
       "spotify:track:4uLU6hMCjMI75M1A2tKUQC"},
      {"play_uri", "https://open.spotify.com/intl-de/album/abc?si=1", PlayerCommand::kOpenUri, 0,
       "spotify:album:abc"},
  };
  for (const auto& c : cases) {
    ScriptedPlayer p;
    auto r = run_spotify_action(p, c.action, c.value, kFast);
    ASSERT_TRUE(r.ok()) << c.action << ": " << r.error();
    EXPECT_EQ(r->state, "playing");
    ASSERT_EQ(p.performed.size(), 1u);
    EXPECT_EQ(p.performed[0].kind, c.kind) << c.action;
    EXPECT_EQ(p.performed[0].volume, c.volume);
    EXPECT_EQ(p.performed[0].uri, c.uri);
  }
}

TEST(DesktopControl, Refusals) {
  struct Case {
    const char* action;
    std::optional<std::string> value;
    const char* error;
  } cases[] = {
      {"play", std::nullopt, "Unknown Spotify action"},
      {"pause", std::nullopt, "Unknown Spotify action"},
      {"Next", std::nullopt, "Unknown Spotify action"},
      {"volume", "256", "Invalid volume"},
      {"volume", "-1", "Invalid volume"},
      {"volume", " 5", "Invalid volume"},
      {"volume", "", "Invalid volume"},
      {"volume", std::nullopt, "Invalid volume"},
      {"play_uri", std::nullopt, "That doesn’t look like a Spotify link."},
      {"play_uri", "spotify:episode:abc", "That doesn’t look like a Spotify link."},
  };
  for (const auto& c : cases) {
    ScriptedPlayer p;
    auto r = run_spotify_action(p, c.action, c.value, kFast);
    ASSERT_FALSE(r.ok()) << c.action;
    EXPECT_EQ(r.error(), c.error);
    EXPECT_TRUE(p.performed.empty());
  }
}

TEST(DesktopControl, PlayUriStartsTheClientAndWaits) {
  ScriptedPlayer p;
  p.is_running = false;
  p.running_after_polls = 3;
  auto r = run_spotify_action(p, "play_uri", "spotify:track:abc", kFast);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(p.launches, 1);
  // One check comes before the launch and three polls follow it; the fourth check overall is the
  // first to find the client running.
  EXPECT_EQ(p.running_checks, 4);

  ScriptedPlayer never;
  never.is_running = false;
  r = run_spotify_action(never, "play_uri", "spotify:track:abc", kFast);
  EXPECT_EQ(never.running_checks, 41);  // one test, then 40 polls; then it goes on regardless
  EXPECT_EQ(never.performed.size(), 1u);
}

TEST(DesktopControl, ErrorTexts) {
  // The first flag selects the "Couldn’t talk" text and the second the permission text, which
  // drops the original message. With neither set the message is trimmed and reported as no
  // response.
  struct Case {
    PlayerError error;
    const char* text;
  } cases[] = {
      {{true, false, "Could not connect: No such file or directory"},
       "Couldn’t talk to Spotify: Could not connect: No such file or directory"},
      {{false, true, "Rejected send message"},
       "Quillbee isn’t allowed to control Spotify yet. Open the system settings and turn on "
       "Spotify under Quillbee."},
      {{false, false, "  Timeout was reached \n"}, "Spotify didn’t respond: Timeout was reached"},
  };
  for (const auto& c : cases) {
    ScriptedPlayer p;
    p.error = c.error;
    EXPECT_EQ(run_spotify_action(p, "next", std::nullopt, kFast).error(), c.text);
    EXPECT_EQ(read_player_status(p).error(), c.text);
  }
}

// Either the error name or the message is enough: an AccessDenied name counts whatever the message
// says, and -1743 in the message counts with an empty name.
TEST(DesktopControl, RefusalClassifier) {
  EXPECT_TRUE(platform::is_control_refusal("org.freedesktop.DBus.Error.AccessDenied", "x"));
  EXPECT_TRUE(platform::is_control_refusal("", "execution error: Not authorized (-1743)"));
  EXPECT_TRUE(platform::is_control_refusal("", "Not Allowed to send Apple events"));
  EXPECT_TRUE(platform::is_control_refusal("", "error -1743"));
  EXPECT_FALSE(platform::is_control_refusal("org.freedesktop.DBus.Error.ServiceUnknown", "gone"));
}

}  // namespace
}  // namespace quillbee::spotify
