/*
 * Ranks the listed backups by age, then walks that ranking to name the automatic ones that no
 * longer fit.
 */
#include "backup/prune_rules.h"

#include <algorithm>

namespace quillbee::backup {

std::vector<BackupEntry> newest_made_first(std::vector<BackupEntry> listed, SystemTime now) {
  // Newest made first; a stable partition keeps that order within the present
  // and within the future-stamped.
  std::stable_sort(listed.begin(), listed.end(), made_later);
  // A creation time that cannot be parsed counts as present, so it is not ranked behind the future
  // stamps.
  std::stable_partition(listed.begin(), listed.end(), [now](const BackupEntry& e) {
    auto made = parse_utc_string(e.created_at);
    return !made || *made <= now;
  });
  return listed;
}

std::vector<std::string> automatic_backups_to_delete(std::vector<BackupEntry> listed,
                                                     const std::string& just_made,
                                                     std::uint64_t keep, SystemTime now) {
  std::vector<std::string> others;
  bool listed_just_made = false;
  for (BackupEntry& e : newest_made_first(std::move(listed), now)) {
    if (!e.automatic) continue;
    if (e.file_name == just_made) {
      listed_just_made = true;
      continue;
    }
    others.push_back(std::move(e.file_name));
  }
  // With keep 3, the new backup listed and four others, two places remain and the last two names
  // are returned. With keep 0 the new one still stays and all the others go.
  std::uint64_t places = keep;
  if (listed_just_made) places = keep > 0 ? keep - 1 : 0;
  if (others.size() <= places) return {};
  return {others.begin() + static_cast<std::ptrdiff_t>(places), others.end()};
}

}  // namespace quillbee::backup
