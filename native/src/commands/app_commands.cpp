// Commands with no other home: what the program is and where its data lives,
// and the computer's time zone.
#include <unistd.h>

#include <climits>

#include "build_info.h"
#include "commands/app_state.h"
#include "commands/handlers.h"
#include "lib/time_zone.h"
#include "lib/utf8.h"

namespace quillbee::commands {

CommandResult app_info(CommandContext& ctx, const CommandArgs&) {
  const DataPaths& p = ctx.state.paths();
  OrderedJson info;
  info["version"] = kAppVersion;
  info["schemaVersion"] = kSchemaVersion;
  info["dataDir"] = path_text(p.data_dir);
  info["dbPath"] = path_text(p.db_path);
  info["backupsDir"] = path_text(p.backups_dir);
  info["materialsDir"] = path_text(p.materials_dir);
  auto err = ctx.state.startup_error();
  info["startupError"] = err ? OrderedJson(*err) : OrderedJson(nullptr);
  return Reply::json(info);
}

CommandResult google_timezone(CommandContext&, const CommandArgs&) {
  return Reply::json(Json(local_time_zone()));
}

}  // namespace quillbee::commands
