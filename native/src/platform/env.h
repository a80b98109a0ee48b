// Every OS facility beyond plain files and SQLite is reached through this one
// environment, so tests can swap any piece for a fake: the clock, the program
// that opens links and files, the keyring and the media player.
#pragma once
#include <memory>

#include "lib/time_util.h"

namespace quillbee::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual SystemTime now() const = 0;
};

class Opener;       // platform/opener.h
class Keyring;      // platform/keyring.h
class MediaPlayer;  // platform/media_player.h

struct Env {
  std::shared_ptr<Clock> clock;
  std::shared_ptr<Opener> opener;
  std::shared_ptr<Keyring> keyring;
  std::shared_ptr<MediaPlayer> player;
};

// The process-wide environment; pieces nobody installed are the real ones,
// created on first use.
Env& env();
SystemTime now();

std::shared_ptr<Clock> system_clock();

}  // namespace quillbee::platform
