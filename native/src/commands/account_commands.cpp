// The hosted account's session for the interface's backend client, kept
// through the keyring for this data folder (see secrets/account_session.h).
// The session is a secret: it is never logged, and every keyring access waits
// on the blocking pool.
#include "commands/app_state.h"
#include "commands/handlers.h"
#include "lib/runtime.h"
#include "secrets/account_session.h"

namespace quillbee::commands {

CommandResult account_session_load(CommandContext& ctx, const CommandArgs&) {
  const auto folder = ctx.state.paths().data_dir;
  auto session = ctx.runtime.block_on([&] { return secrets::load_account_session(folder); });
  return session ? Reply::json(Json(*session)) : Reply::null();
}

CommandResult account_session_save(CommandContext& ctx, const CommandArgs& args) {
  auto session = args.string("session");
  if (!session) return session.failure();
  const auto folder = ctx.state.paths().data_dir;
  auto kept = ctx.runtime.block_on([&] { return secrets::save_account_session(folder, *session); });
  // The interface tells the student when the sign-in will not outlive the program.
  OrderedJson reply;
  reply["kept"] = kept == secrets::SessionKept::keyring ? "keyring" : "memory";
  return Reply::json(reply);
}

CommandResult account_session_clear(CommandContext& ctx, const CommandArgs&) {
  const auto folder = ctx.state.paths().data_dir;
  Status cleared = ctx.runtime.block_on([&] { return secrets::clear_account_session(folder); });
  if (!cleared) return cleared.failure();
  return Reply::null();
}

}  // namespace quillbee::commands
