// A stand-in for the Spotify client on a private session bus: it serves the
// MPRIS interfaces at /org/mpris/MediaPlayer2, owns the player's bus name
// when told to, and records every method call and property write.
#pragma once
#include <gio/gio.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillbee::testing {

struct FakeTrack {
  std::string playback = "Playing";  // Playing, Paused or Stopped
  std::string title = "Song";
  std::vector<std::string> artists = {"Artist"};
  std::string album = "Album";
  std::string art_url = "https://i.example.test/art.jpg";
  std::int64_t length_us = 215000000;
  std::int64_t position_us = 12500000;
  double volume = 0.42;
};

class FakeMprisPlayer {
 public:
  explicit FakeMprisPlayer(const std::string& bus_address,
                           std::string bus_name = "org.mpris.MediaPlayer2.spotify");
  ~FakeMprisPlayer();
  bool own_name();
  void release_name();
  void set_track(FakeTrack t);
  FakeTrack track();
  // Every method then answers with this D-Bus error.
  void fail_methods_with(std::string error_name, std::string message);
  std::vector<std::string> calls();

  // Used by the D-Bus callbacks.
  void record(std::string call);
  std::optional<std::pair<std::string, std::string>> failure();

 private:
  void run();
  std::string bus_address_;
  std::string bus_name_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::vector<guint> registrations_;
  std::mutex mutex_;
  FakeTrack track_;
  std::vector<std::string> calls_;
  std::optional<std::pair<std::string, std::string>> failure_;
  std::thread thread_;
};

}  // namespace quillbee::testing
