// The seam to the local Spotify client, reached over MPRIS on the session
// bus (org.mpris.MediaPlayer2.spotify at /org/mpris/MediaPlayer2).
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillbee::platform {

struct PlayerCommand {
  enum Kind { kPlayPause, kNext, kPrevious, kRaise, kSetVolume, kOpenUri };
  Kind kind = kPlayPause;
  int volume = 0;   // 0 to 100, for kSetVolume
  std::string uri;  // for kOpenUri
};

struct PlayerError {
  bool bus_unreachable = false;  // the session bus itself could not be reached
  bool refused = false;          // the bus or the player denied us access
  std::string message;
};

class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;
  // A launcher of the client exists, or the client is on the bus.
  virtual bool installed() = 0;
  virtual bool running() = 0;
  // Starts the client detached; never waits for it, never reports.
  virtual void launch() = 0;
  // "not-running", "stopped", or the eight-line report of the current track.
  virtual std::variant<std::string, PlayerError> status_report() = 0;
  virtual std::optional<PlayerError> perform(const PlayerCommand& command) = 0;
};

struct MprisOptions {
  std::string bus_name = "org.mpris.MediaPlayer2.spotify";
  std::optional<std::string> bus_address;  // the process's session bus when absent
  std::chrono::milliseconds call_timeout{2000};
  // Launchers looked for, in order; "~/" stands for the home folder.
  std::vector<std::string> launchers = {
      "/usr/bin/spotify",
      "/usr/share/spotify/spotify",
      "/snap/bin/spotify",
      "/var/lib/flatpak/exports/bin/com.spotify.Client",
      "~/.local/share/flatpak/exports/bin/com.spotify.Client",
  };
  std::optional<std::string> home;  // $HOME when absent
};

std::shared_ptr<MediaPlayer> make_mpris_player(MprisOptions options = {});

// The player in force: the one installed in platform::env(), else the real one.
std::shared_ptr<MediaPlayer> media_player();

// Whether a failure means we are not allowed to control the player. The
// desktop bus has no per-application automation permission; its nearest
// counterpart is an access-denied error, and the older wording signs are
// kept so that any front end reporting them is read the same way.
bool is_control_refusal(std::string_view dbus_error_name, std::string_view message);

// One report line per field: line breaks inside a field become spaces.
std::string status_report_lines(const std::string& state, const std::string& track,
                                const std::string& artist, const std::string& album,
                                const std::string& art_url, long long length_us,
                                long long position_us, double volume);

}  // namespace quillbee::platform
