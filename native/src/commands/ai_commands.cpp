// The native route to the AI provider: generation with an optional PDF from
// the Materials folder, and the API key kept in the keyring. The request and
// every keyring access wait on the blocking pool; the PDF is read in the
// command's own task.
#include "ai/claude.h"
#include "ai/claude_key.h"
#include "commands/app_state.h"
#include "commands/handlers.h"
#include "lib/runtime.h"
#include "materials/pdf_for_ai.h"

namespace quillbee::commands {

CommandResult ai_generate(CommandContext& ctx, const CommandArgs& args) {
  auto raw = args.value("request");
  if (!raw) return raw.failure();
  auto request = ai::decode_generate_request(*raw);
  if (!request) return args.invalid("request", request.error());
  auto pdf_path = args.optional_path("pdfPath");
  if (!pdf_path) return pdf_path.failure();

  // The file is checked before the model, so a wrong file is reported even
  // when the model is wrong too.
  std::optional<std::string> pdf;
  if (*pdf_path) {
    auto bytes = materials::read_pdf_for_ai(ctx.state.paths().materials_dir, **pdf_path);
    if (!bytes) return bytes.failure();
    pdf = std::move(*bytes);
  }
  if (!ai::is_supported_model(request->model)) return fail(ai::kChooseModel);

  auto key = ctx.runtime.block_on([] { return ai::load_claude_key(); });
  if (!key) return fail(ai::kAddKey);

  const net::ServiceSettings settings = net::service_settings();
  auto result = ctx.runtime.block_on(
      [&] { return ai::send_generate(*request, pdf, *key, settings); });
  if (!result) return result.failure();
  return Reply::json(result->to_json());
}

CommandResult ai_set_key(CommandContext& ctx, const CommandArgs& args) {
  auto key = args.string("key");
  if (!key) return key.failure();
  Status saved = ctx.runtime.block_on([&] { return ai::save_claude_key(*key); });
  if (!saved) return saved.failure();
  return Reply::null();
}

CommandResult ai_has_key(CommandContext& ctx, const CommandArgs&) {
  bool has = ctx.runtime.block_on([] { return ai::has_claude_key(); });
  return Reply::json(Json(has));
}

CommandResult ai_clear_key(CommandContext& ctx, const CommandArgs&) {
  Status cleared = ctx.runtime.block_on([] { return ai::forget_claude_key(); });
  if (!cleared) return cleared.failure();
  return Reply::null();
}

}  // namespace quillbee::commands
