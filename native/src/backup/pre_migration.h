// The "pre-migration" safety backup: what the database opener runs before it
// upgrades existing data, so an upgrade that goes wrong can be undone.
#pragma once
#include "lib/data_paths.h"
#include "lib/database.h"

namespace quillbee::backup {

// Makes the backup with the data's own `keep` setting; a failure reads
// "Update paused: the safety backup before upgrading failed ({reason}).
// Nothing has been changed."
BeforeUpgrade pre_migration_backup(const DataPaths& paths);

}  // namespace quillbee::backup
