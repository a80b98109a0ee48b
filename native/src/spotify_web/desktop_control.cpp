/*
 * Drives the Spotify desktop app through a platform::MediaPlayer. An action name is turned into
 * one player command, performed, and followed after a short pause by a fresh status reading, so
 * the caller gets the state after the action. Playing a link first starts the app if needed.
 * Separately, a single process-wide hook can be set and run, guarded by a mutex.
 */
#include "spotify_web/desktop_control.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "lib/utf8.h"
#include "spotify_web/link.h"

namespace quillbee::spotify {
namespace {

std::mutex& hook_mutex() {
  static std::mutex m;
  return m;
}

std::function<void()>& hook() {
  static std::function<void()> h;
  return h;
}

}  // namespace

std::string player_error_text(const platform::PlayerError& error) {
  if (error.bus_unreachable) return "Couldn’t talk to Spotify: " + error.message;
  if (error.refused) return kNotAllowed;
  return "Spotify didn’t respond: " +
         std::string(trim_unicode_whitespace(utf8_lossy(error.message)));
}

// Waits at most launch_polls times launch_poll, plus launch_settle once the app appears: 20 polls
// of 500 ms would allow 10 seconds. Running out of polls isn't reported here; the caller goes on
// to perform its command regardless.
void ensure_spotify_running(platform::MediaPlayer& player, const ControlTiming& timing) {
  if (player.running()) return;
  player.launch();
  for (int i = 0; i < timing.launch_polls; ++i) {
    std::this_thread::sleep_for(timing.launch_poll);
    if (player.running()) {
      std::this_thread::sleep_for(timing.launch_settle);
      return;
    }
  }
}

Result<PlayerStatus> read_player_status(platform::MediaPlayer& player) {
  // A missing app is an ordinary status when reading, while run_spotify_action treats it as a
  // failure.
  if (!player.installed()) return PlayerStatus::empty("not-installed");
  auto report = player.status_report();
  if (auto* error = std::get_if<platform::PlayerError>(&report))
    return fail(player_error_text(*error));
  return parse_player_status(std::get<std::string>(report));
}

Result<PlayerStatus> run_spotify_action(platform::MediaPlayer& player, const std::string& action,
                                        const std::optional<std::string>& value,
                                        const ControlTiming& timing) {
  if (!player.installed()) return fail(kNotInstalled);
  platform::PlayerCommand command;
  if (action == "playpause") {
    command.kind = platform::PlayerCommand::kPlayPause;
  } else if (action == "next") {
    command.kind = platform::PlayerCommand::kNext;
  } else if (action == "previous") {
    command.kind = platform::PlayerCommand::kPrevious;
  } else if (action == "open") {
    command.kind = platform::PlayerCommand::kRaise;
  } else if (action == "volume") {
    auto level = value ? parse_volume_byte(*value) : std::nullopt;
    if (!level) return fail(kInvalidVolume);
    command.kind = platform::PlayerCommand::kSetVolume;
    // Levels above 100 are capped, so 180 is sent as 100.
    command.volume = std::min<int>(*level, 100);
  } else if (action == "play_uri") {
    // The link is checked before the app is started, so a bad one fails without launching
    // anything.
    auto uri = value ? parse_spotify_link(*value) : std::nullopt;
    if (!uri) return fail(kNotALink);
    ensure_spotify_running(player, timing);
    command.kind = platform::PlayerCommand::kOpenUri;
    command.uri = *uri;
  } else {
    return fail(kUnknownAction);
  }
  if (auto error = player.perform(command)) return fail(player_error_text(*error));
  // Gives the player time to apply the command; reading at once could still show the previous
  // state.
  std::this_thread::sleep_for(timing.after_action);
  return read_player_status(player);
}

void set_after_play_uri_hook(std::function<void()> h) {
  std::lock_guard lock(hook_mutex());
  hook() = std::move(h);
}

// The hook is copied under the lock and called after its release, so a hook that sets a new hook
// doesn't deadlock on the non-recursive mutex.
void run_after_play_uri_hook() {
  std::function<void()> h;
  {
    std::lock_guard lock(hook_mutex());
    h = hook();
  }
  if (h) h();
}

}  // namespace quillbee::spotify
