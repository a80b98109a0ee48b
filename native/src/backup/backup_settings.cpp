// The user's backup settings, read straight from the `backup` settings row;
// anything unexpected there falls back to the defaults rather than failing.
#include <algorithm>

#include "backup/backup_settings.h"
#include "lib/json.h"
#include "lib/sqlite.h"

namespace quillbee::backup {
namespace {

constexpr std::uint64_t kMinKeep = 3;
constexpr std::uint64_t kMaxKeep = 200;

}  // namespace

BackupSettings read_backup_settings(sqlite3* db) {
  BackupSettings s;
  auto row = sql::query_text(db, "SELECT value FROM settings WHERE key = 'backup'");
  if (!row || !row->has_value()) return s;
  Json j = Json::parse(**row, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return s;

  // Only a non-negative JSON integer counts: 10.0 and -4 keep the default.
  if (auto it = j.find("keep"); it != j.end()) {
    if (it->is_number_unsigned())
      s.keep = std::clamp(it->get<std::uint64_t>(), kMinKeep, kMaxKeep);
    else if (it->is_number_integer() && it->get<std::int64_t>() >= 0)  // "-0"
      s.keep = kMinKeep;
  }
  if (auto it = j.find("intervalHours"); it != j.end() && it->is_number()) {
    double h = it->get<double>();
    s.interval_hours = h < 0 ? 0.0 : h;
  }
  return s;
}

}  // namespace quillbee::backup
