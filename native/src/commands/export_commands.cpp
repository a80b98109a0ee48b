// Export commands. Each holds the connection for the whole export, file
// writes included, so what is written is one consistent state of the data.
#include "commands/app_state.h"
#include "commands/destinations.h"
#include "commands/handlers.h"
#include "export/exporter.h"
#include "lib/utf8.h"
#include "platform/durable_write.h"
#include "platform/env.h"

namespace quillbee::commands {

CommandResult export_csv(CommandContext& ctx, const CommandArgs& args) {
  auto dest_dir = args.path("destDir");
  if (!dest_dir) return dest_dir.failure();
  auto db = ctx.state.current_database();
  if (!db) return db.failure();
  QB_TRY(check_folder_destination(ctx.state.paths(), *dest_dir));
  auto conn = (*db)->lock();
  auto folder = exports::export_csv(conn, *dest_dir, platform::now());
  if (!folder) return folder.failure();
  return Reply::json(Json(path_text(*folder)));
}

CommandResult export_json(CommandContext& ctx, const CommandArgs& args) {
  auto dest = args.path("dest");
  if (!dest) return dest.failure();
  auto db = ctx.state.current_database();
  if (!db) return db.failure();
  QB_TRY(check_file_destination(ctx.state.paths(), *dest));
  QB_TRY(check_file_destination(ctx.state.paths(), platform::durable_write_temp_path(*dest)));
  auto conn = (*db)->lock();
  QB_TRY(exports::export_json(conn, *dest, platform::now()));
  return Reply::json(Json(*dest));
}

}  // namespace quillbee::commands
