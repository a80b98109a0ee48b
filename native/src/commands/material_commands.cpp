// Material files and opening things with the desktop. None of these touch the
// database; every path the interface names is checked against the folder the
// command may use before anything is read, deleted or opened.
#include <system_error>

#include "commands/app_state.h"
#include "commands/handlers.h"
#include "materials/library.h"
#include "materials/pdf_for_ai.h"
#include "materials/store.h"
#include "platform/env.h"
#include "platform/opener.h"


namespace quillbee::commands {
namespace {

constexpr const char* kCouldNotOpen = "The system could not open that file.";

}  // namespace

CommandResult material_import(CommandContext& ctx, const CommandArgs& args) {
  auto src = args.path("src");
  if (!src) return src.failure();
  auto imported =
      materials::import_material(ctx.state.paths().materials_dir, *src, platform::now());
  if (!imported) return imported.failure();
  return Reply::json(materials::to_json(*imported));
}

CommandResult material_read_text(CommandContext& ctx, const CommandArgs& args) {
  auto path = args.path("path");
  if (!path) return path.failure();
  auto text = materials::read_material_text(ctx.state.paths().materials_dir, *path);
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
