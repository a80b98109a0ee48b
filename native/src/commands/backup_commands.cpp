// The backup commands: make one now, the overview, verify a file, restore
// (into the live database, or into a missing one, which installs a new
// handle) and save a copy elsewhere. Every backup attempt and every restore on
// an open database is announced with "backup-status".
#include <system_error>

#include "backup/backup_names.h"
#include "backup/backup_settings.h"
#include "backup/backup_state.h"
#include "backup/backup_status.h"
#include "backup/candidate.h"
#include "backup/create_backup.h"
#include "backup/inspect.h"
#include "backup/pre_migration.h"
#include "backup/replace_missing.h"
#include "backup/safety_backup.h"
#include "commands/app_state.h"
#include "commands/destinations.h"
#include "commands/handlers.h"
#include "lib/utf8.h"
#include "materials/library.h"
#include "materials/naming.h"
#include "platform/env.h"
#include "platform/private_files.h"

namespace quillbee::commands {
namespace {

namespace fs = std::filesystem;

void announce(CommandContext& ctx) {
  backup::emit_backup_status(ctx.events, ctx.state.paths().backup_state_file);
}

// The live database's own files are refused before anything else: restoring
// them over themselves means nothing, and a safety backup made first would
// prune an older one for nothing.
Result<backup::BackupInfo> check_chosen_file(const DataPaths& paths, const std::string& path) {
  if (backup::is_live_database_file(path, paths.db_path)) return fail(backup::kRestoreOverItself);
  return backup::inspect_restorable(path);
}

// The chosen file is copied beside the live database and brought to the
// current schema there before the safety backup, so that a file that cannot
// be installed costs no backup (and prunes none) and leaves the data as it was.
Status restore_checked_file(Database& db, const std::string& path) {
  backup::RestoringCopy copy(db.paths().db_path);
  QB_TRY(backup::copy_database_file(path, copy.path()));
  QB_TRY(backup::prepare_candidate(copy.path()));
  auto conn = db.lock();
  return backup::install_candidate(conn, copy.path(), {}, [&]() -> Result<fs::path> {
    auto safety = backup::make_pre_restore_backup(conn, db.paths());
    if (!safety)
      return fail("Restore cancelled: could not back up your current data first (" +
                  safety.error() + "). Nothing has been changed.");
    return db.paths().backups_dir / safety->file_name;
  });
}

CommandResult restore_into_live(CommandContext& ctx, Database& db, const std::string& path) {
  auto info = check_chosen_file(db.paths(), path);
  Status restored;
  if (info) restored = restore_checked_file(db, path);
  announce(ctx);
  if (!info) return info.failure();
  if (!restored) return restored.failure();
  return Reply::json(backup::to_json(*info));
}

CommandResult restore_into_missing(CommandContext& ctx, const std::string& path) {
  const DataPaths& paths = ctx.state.paths();
  auto info = check_chosen_file(paths, path);
  if (!info) return info.failure();

  const std::string stamp = local_stamp(platform::now(), "%Y%m%d-%H%M%S");
  QB_TRY(backup::replace_missing_database(paths, path, stamp));

  auto opened = open_database(paths, backup::pre_migration_backup(paths));
  if (!opened) return opened.failure();
  ctx.state.install_database(std::move(opened).value());
  announce(ctx);
  return Reply::json(backup::to_json(*info));
}

}  // namespace

CommandResult backup_create(CommandContext& ctx, const CommandArgs& args) {
  auto reason = args.optional_string("reason");
  if (!reason) return reason.failure();
  std::string r = reason->value_or("manual");
  if (r != "manual" && r != "pre-delete") return fail("Unsupported backup type.");
  auto db = ctx.state.current_database();
  if (!db) return db.failure();
  Result<backup::BackupEntry> made = fail("");
  {
    auto conn = (*db)->lock();
    backup::BackupSettings settings = backup::read_backup_settings(conn);
    made = backup::create_backup(conn, (*db)->paths(), r, settings.keep);
  }
  announce(ctx);
  if (!made) return made.failure();
  return Reply::json(backup::to_json(*made));
}

CommandResult backup_overview(CommandContext& ctx, const CommandArgs&) {
  const DataPaths& paths = ctx.state.paths();
  backup::BackupSettings settings;
  if (auto db = ctx.state.current_database()) {
    auto conn = (*db)->lock();
    settings = backup::read_backup_settings(conn);
  }
  OrderedJson backups = OrderedJson::array();
  for (const auto& entry : backup::list_backups(paths.backups_dir))
    backups.push_back(backup::to_json(entry));
  OrderedJson overview;
  overview["state"] = backup::to_json(backup::current_backup_state(paths.backup_state_file));
  overview["intervalHours"] = settings.interval_hours;
  overview["keep"] = settings.keep;
  overview["backups"] = std::move(backups);
  overview["folder"] = path_text(paths.backups_dir);
  return Reply::json(overview);
}

CommandResult backup_verify(CommandContext&, const CommandArgs& args) {
  auto path = args.path("path");
  if (!path) return path.failure();
  auto info = backup::inspect_restorable(*path);
  if (!info) return info.failure();
  return Reply::json(backup::to_json(*info));
}

CommandResult backup_restore(CommandContext& ctx, const CommandArgs& args) {
  auto path = args.path("path");
  if (!path) return path.failure();
  if (auto db = ctx.state.current_database()) return restore_into_live(ctx, **db, *path);
  return restore_into_missing(ctx, *path);
}

CommandResult backup_save_copy(CommandContext& ctx, const CommandArgs& args) {
  auto file_name = args.string("fileName");
  if (!file_name) return file_name.failure();
  if (file_name->find('\0') != std::string::npos) return fail(kPathWithNulText);
  auto dest = args.path("dest");
  if (!dest) return dest.failure();

  // Only the last component counts, so "../quillbee.sqlite3" names a file
  // inside Backups and can never reach the live database.
  auto name = materials::last_component(*file_name);
  if (!name) return fail("Invalid backup");
  const fs::path& backups = ctx.state.paths().backups_dir;
  const fs::path source = backups / *name;
  if (!materials::is_inside_folder(backups, source)) return fail("That backup could not be found.");

  const fs::path target = *dest;
  QB_TRY(check_file_destination(ctx.state.paths(), target));
  const fs::path copy = materials::with_extension(target, "copying");
  QB_TRY(check_file_destination(ctx.state.paths(), copy));
  // Whatever has the copy's name goes first: copying onto it would write
  // through a link (or into a hard link's other name) rather than make a new file.
  std::error_code ec;
  fs::remove(copy, ec);
  fs::copy_file(source, copy, fs::copy_options::none, ec);
  // The copy takes the backup's mode, which is for the data folder alone; in
  // the place the student chose it gets what their umask gives a new file.
  if (!ec) ec = platform::set_file_access(copy, platform::FileAccess::AsUmask);
  if (ec) {
    std::error_code ignored;
    fs::remove(copy, ignored);
    return fail("Could not save the copy: " + ec.message());
  }
  fs::rename(copy, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(copy, ignored);
    return fail("Could not save the copy: " + ec.message());
  }
  auto info = backup::inspect_backup(target);
  if (!info) return info.failure();
  return Reply::null();
}

}  // namespace quillbee::commands
