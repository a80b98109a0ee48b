// Restoring with explicit pacing of the copy's retries, so callers (and
// tests) can choose how long a locked database is waited for.
#pragma once
#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "lib/result.h"

namespace quillbee::backup {

struct RestorePacing {
  // Pause between attempts while a database is busy or locked.
  std::chrono::milliseconds retry_pause{20};
  // How long the copy may go without progress before it gives up.
  std::chrono::milliseconds give_up_after{10000};
};

inline constexpr const char* kRestoreOverItself =
    "This backup is the live database itself and can’t be restored over itself.";

Status restore_backup(sqlite3* live, const std::filesystem::path& path,
                      const RestorePacing& pacing);

}  // namespace quillbee::backup
