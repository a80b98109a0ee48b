// The tests' fake MPRIS player as a program of its own, so that a browser test can put it on the
// private session bus of a real window. It owns the Spotify player's name on the bus named by
// DBUS_SESSION_BUS_ADDRESS and takes one command a line on standard input, answering each with one
// line on standard output:
//   track <Playing|Paused|Stopped>\t<title>\t<artist>\t<album>\t<length µs>\t<position µs>\t<volume 0-1>
//   calls          the recorded method calls and property writes, tab-separated
//   quit
// It prints "ready" once the name is owned.
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/services/fake_mpris_player.h"

namespace {

std::vector<std::string> split_tabs(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, '\t')) parts.push_back(part);
  return parts;
}

}  // namespace

int main() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) {
    std::cerr << "DBUS_SESSION_BUS_ADDRESS is not set\n";
    return 2;
  }
  quillbee::testing::FakeMprisPlayer player(address);
  if (!player.own_name()) {
    std::cerr << "could not own the player's name\n";
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "quit") break;
    if (line == "calls") {
      std::string out;
      for (const std::string& c : player.calls()) out += (out.empty() ? "" : "\t") + c;
      std::cout << out << std::endl;
    } else if (line.rfind("track ", 0) == 0) {
      std::vector<std::string> f = split_tabs(line.substr(6));
      if (f.size() != 7) {
        std::cout << "error: a track has 7 fields" << std::endl;
        continue;
      }
      quillbee::testing::FakeTrack t;
      t.playback = f[0];
      t.title = f[1];
      t.artists = {f[2]};
      t.album = f[3];
      t.length_us = std::stoll(f[4]);
      t.position_us = std::stoll(f[5]);
      t.volume = std::stod(f[6]);
      player.set_track(t);
      std::cout << "ok" << std::endl;
    } else {
      std::cout << "error: unknown command" << std::endl;
    }
  }
  return 0;
}
