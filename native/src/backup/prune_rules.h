// Which backups pruning keeps. A backup's name carries the local time it was
// made by the clock of that moment; a run with the clock set ahead (a year,
// say) leaves backups stamped in what is still the future. Ranked by name,
// those would stay the "newest" until real time caught up, and every backup
// made meanwhile would be the first to go. The rules are plain functions of
// the listed entries and the time, so they are tested without a folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "backup/backup_names.h"
#include "lib/time_util.h"

namespace quillbee::backup {

// Newest made first, as far as the program can tell: the backups stamped no
// later than `now`, newest first, then those stamped later, newest first. A
// future stamp was written while the clock ran ahead, before the clock was
// put right, so such a backup is older than every one stamped since.
std::vector<BackupEntry> newest_made_first(std::vector<BackupEntry> listed, SystemTime now);

// The file names of the automatic backups beyond the `keep` that rank first
// (newest_made_first). The backup just made always stays and takes one of the
// places; manual and other kept kinds are neither counted nor deleted.
std::vector<std::string> automatic_backups_to_delete(std::vector<BackupEntry> listed,
                                                     const std::string& just_made,
                                                     std::uint64_t keep, SystemTime now);

}  // namespace quillbee::backup
