/*
 * Runs at start-up before the database is opened: reserves the database file, then passes it, its
 * companion files, the backup state and the entries of the backup and materials folders to
 * platform::close_to_others.
 */
#include "app/private_data.h"

#include <string>
#include <string_view>
#include <system_error>

#include "platform/private_files.h"

namespace quillbee {
namespace {

namespace fs = std::filesystem;

// Set-aside damaged databases ("quillbee-unreadable-{stamp}.sqlite3") and the
// log files moved aside with them.
constexpr std::string_view kSetAsidePrefix = "quillbee-unreadable-";

template <class Pred>
void close_entries(const fs::path& folder, Pred wanted) {
  std::error_code ec;
  // The error_code overloads end the loop instead of throwing, so a missing folder is simply
  // passed over. Subfolders are not descended into.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (wanted(it->path().filename().native())) platform::close_to_others(it->path());
}

}  // namespace

void keep_data_private(const DataPaths& paths) {
  (void)platform::reserve_private_file(paths.db_path);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path file = paths.db_path;
    file += suffix;
    platform::close_to_others(file);
  }
  platform::close_to_others(paths.backup_state_file);
  // The data folder holds other files too, so here only names with the set-aside prefix are taken.
  close_entries(paths.data_dir,
                [](std::string_view name) { return name.starts_with(kSetAsidePrefix); });
  auto every = [](std::string_view) { return true; };
  close_entries(paths.backups_dir, every);
  close_entries(paths.materials_dir, every);
}

}  // namespace quillbee
