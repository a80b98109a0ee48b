// Control of the Spotify client on this computer: reading what it plays and
// sending it play/pause, skip, back, raise, volume and "play this link".
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "lib/result.h"
#include "platform/media_player.h"
#include "spotify_web/player_status.h"

namespace quillbee::spotify {

inline constexpr const char* kNotInstalled = "Spotify isn’t installed on this computer.";
inline constexpr const char* kUnknownAction = "Unknown Spotify action";
inline constexpr const char* kInvalidVolume = "Invalid volume";
inline constexpr const char* kNotALink = "That doesn’t look like a Spotify link.";
inline constexpr const char* kNotAllowed =
    "Quillbee isn’t allowed to control Spotify yet. Open the system settings and turn on "
    "Spotify under Quillbee.";

struct ControlTiming {
  std::chrono::milliseconds launch_poll{250};
  int launch_polls = 40;
  std::chrono::milliseconds launch_settle{1200};
  std::chrono::milliseconds after_action{250};
};

// "Couldn’t talk to Spotify: …", the refusal sentence, or "Spotify didn’t respond: …".
std::string player_error_text(const platform::PlayerError& error);

// Starts the client when it is not running and waits for it, giving up silently.
void ensure_spotify_running(platform::MediaPlayer& player, const ControlTiming& timing);

Result<PlayerStatus> read_player_status(platform::MediaPlayer& player);

// The blocking body of spotify_control.
Result<PlayerStatus> run_spotify_action(platform::MediaPlayer& player, const std::string& action,
                                        const std::optional<std::string>& value,
                                        const ControlTiming& timing);

// Called after every play_uri, whatever its outcome, to bring the app's main
// window back to the front; the window shell installs it.
void set_after_play_uri_hook(std::function<void()> hook);
void run_after_play_uri_hook();

}  // namespace quillbee::spotify
