// The hosted account's secrets for the interface's backend client, kept
// through the keyring for this data folder (see secrets/account_session.h):
// the session, or with `item` "revocations-owed" the refresh tokens a
// sign-out still has to end on the server. Both are secrets: they are never
// logged, and every keyring access waits on the blocking pool.
#include "commands/app_state.h"
#include "commands/handlers.h"
#include "lib/runtime.h"
#include "secrets/account_session.h"

namespace quillbee::commands {
namespace {

Result<secrets::AccountItem> item_of(const CommandArgs& args) {
  auto item = args.optional_string("item");
  if (!item) return item.failure();
  const std::string name = item->value_or("session");
  if (name == "session") return secrets::AccountItem::session;
  if (name == "revocations-owed") return secrets::AccountItem::revocations_owed;
  return args.invalid("item", "expected \"session\" or \"revocations-owed\"");
}

}  // namespace

CommandResult account_session_load(CommandContext& ctx, const CommandArgs& args) {
  auto item = item_of(args);
  if (!item) return item.failure();
  const auto folder = ctx.state.paths().data_dir;
  auto session = ctx.runtime.block_on([&] { return secrets::load_account_session(folder, *item); });
  return session ? Reply::json(Json(*session)) : Reply::null();
}

CommandResult account_session_save(CommandContext& ctx, const CommandArgs& args) {
  auto item = item_of(args);
  if (!item) return item.failure();
  auto session = args.string("session");
  if (!session) return session.failure();
  const auto folder = ctx.state.paths().data_dir;
  auto kept = ctx.runtime.block_on([&] { return secrets::save_account_session(folder, *session, *item); });
  // The interface tells the student when the sign-in will not outlive the program.
  OrderedJson reply;
  reply["kept"] = kept == secrets::SessionKept::keyring ? "keyring" : "memory";
  return Reply::json(reply);
}

CommandResult account_session_clear(CommandContext& ctx, const CommandArgs& args) {
  auto item = item_of(args);
  if (!item) return item.failure();
  const auto folder = ctx.state.paths().data_dir;
  Status cleared = ctx.runtime.block_on([&] { return secrets::clear_account_session(folder, *item); });
  if (!cleared) return cleared.failure();
  return Reply::null();
}

}  // namespace quillbee::commands
