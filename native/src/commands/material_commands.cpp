// Material files and opening things with the desktop. None of these touch the
// database; every path the interface names is checked against the folder the
// command may use before anything is read, deleted or opened.
#include <system_error>

#include "backup/folder_lock.h"
#include "commands/app_state.h"
#include "commands/handlers.h"
#include "lib/sql_rows.h"
#include "lib/utf8.h"
#include "materials/library.h"
#include "materials/naming.h"
#include "materials/pdf_for_ai.h"
#include "materials/store.h"
#include "platform/env.h"
#include "platform/opener.h"


namespace quillbee::commands {
namespace {

constexpr const char* kCouldNotOpen = "The system could not open that file.";

// The kind the material's row was given at import, for a stored name that no
// longer says it; nothing without a database or a row.
std::optional<std::string> recorded_kind(AppState& state, const std::filesystem::path& path) {
  auto db = state.current_database();
  if (!db) return std::nullopt;
  auto conn = (*db)->lock();
  auto rows = query_rows(conn, "SELECT kind FROM materials WHERE file_path = ?1 LIMIT 1",
                         Json::array({path_text(path)}));
  if (!rows || rows->empty() || !(*rows)[0]["kind"].is_string()) return std::nullopt;
  return (*rows)[0]["kind"].get<std::string>();
}

}  // namespace

CommandResult material_import(CommandContext& ctx, const CommandArgs& args) {
  auto src = args.path("src");
  if (!src) return src.failure();
  const auto& materials_dir = ctx.state.paths().materials_dir;
  // The copy in progress exists only while this lock is held, so a start-up
  // sweep meanwhile (another Quillbee on the same folder) leaves it alone.
  backup::FolderLock copying = backup::FolderLock::shared(materials_dir);
  auto imported = materials::import_material(materials_dir, *src, platform::now());
  if (!imported) return imported.failure();
  return Reply::json(materials::to_json(*imported));
}

CommandResult material_read_text(CommandContext& ctx, const CommandArgs& args) {
  auto path = args.path("path");
  if (!path) return path.failure();
  const auto& materials_dir = ctx.state.paths().materials_dir;
  std::optional<std::string> kind;
  if (materials::material_kind_of(*path) == "other") kind = recorded_kind(ctx.state, *path);
  auto text = materials::read_material_text(materials_dir, *path, kind);
  if (!text) return text.failure();
  return Reply::json(Json(*text));
}

CommandResult material_read_pdf(CommandContext& ctx, const CommandArgs& args) {
  auto path = args.path("path");
  if (!path) return path.failure();
  auto bytes = materials::read_pdf_for_ai(ctx.state.paths().materials_dir, *path);
  if (!bytes) return bytes.failure();
  return Reply::bytes(std::move(bytes).value());
}

CommandResult material_delete_file(CommandContext& ctx, const CommandArgs& args) {
  auto path = args.path("path");
  if (!path) return path.failure();
  QB_TRY(materials::delete_material_file(ctx.state.paths().materials_dir, *path));
  return Reply::null();
}

CommandResult open_path(CommandContext& ctx, const CommandArgs& args) {
  auto path = args.path("path");
  if (!path) return path.failure();
  auto reveal = args.boolean("reveal");
  if (!reveal) return reveal.failure();
  QB_TRY(materials::ensure_in_library(ctx.state.paths().data_dir, *path));
  // The desktop gets the resolved absolute path, never the text as written.
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(*path, ec);
  if (ec) return fail(materials::kOutsideLibraryText);
  auto& opener = platform::opener();
  Status opened = *reveal ? opener.reveal_file(canonical) : opener.open_file(canonical);
  if (!opened) {
    // A desktop without an app for the item gets told so; any other failure
    // to start is the system's, in one sentence.
    const std::string& why = opened.error();
    if (why == platform::kNoAppForFiles || why == platform::kNoAppToShowFiles) return fail(why);
    return fail(kCouldNotOpen);
  }
  return Reply::null();
}

CommandResult open_url(CommandContext&, const CommandArgs& args) {
  auto url = args.string("url");
  if (!url) return url.failure();
  QB_TRY(platform::open_external_url(*url));
  return Reply::null();
}

}  // namespace quillbee::commands
