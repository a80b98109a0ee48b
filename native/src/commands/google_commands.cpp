// Google Calendar through the user's own OAuth client: connecting, and the
// app's calendar and its events.
#include "commands/handlers.h"
#include "google/calendar.h"
#include "google/client.h"
#include "lib/runtime.h"

namespace quillbee::commands {

// Nothing reaches the runtime until both arguments have decoded, so a bad one is answered before
// any connecting begins.
CommandResult google_connect(CommandContext& ctx, const CommandArgs& args) {
  auto client_id = args.string("clientId");
  if (!client_id) return client_id.failure();
  auto secret = args.string("clientSecret");
  if (!secret) return secret.failure();
  Status s = google::google_connect(ctx.runtime, *client_id, *secret);
  if (!s) return s.failure();
  return Reply::null();
}

CommandResult google_disconnect(CommandContext& ctx, const CommandArgs&) {
  Status s = google::google_disconnect(ctx.runtime);
  if (!s) return s.failure();
  return Reply::null();
}

CommandResult google_ensure_calendar(CommandContext& ctx, const CommandArgs& args) {
  auto client_id = args.string("clientId");
  if (!client_id) return client_id.failure();
  // The check below catches an argument that fails to decode; whether an id was given at all is
  // left for google_ensure_calendar to act on.
  auto calendar_id = args.optional_string("calendarId");
  if (!calendar_id) return calendar_id.failure();
  auto id = google::google_ensure_calendar(ctx.runtime, *client_id, *calendar_id);
  if (!id) return id.failure();
  // The caller has to keep this id, since google_delete_calendar and google_apply both refuse to
  // run without a calendarId.
  return Reply::json(Json(*id));
}

CommandResult google_delete_calendar(CommandContext& ctx, const CommandArgs& args) {
  auto client_id = args.string("clientId");
  if (!client_id) return client_id.failure();
  auto calendar_id = args.string("calendarId");
  if (!calendar_id) return calendar_id.failure();
  Status s = google::google_delete_calendar(ctx.runtime, *client_id, *calendar_id);
  if (!s) return s.failure();
  return Reply::null();
}

CommandResult google_apply(CommandContext& ctx, const CommandArgs& args) {
  auto client_id = args.string("clientId");
  if (!client_id) return client_id.failure();
  auto calendar_id = args.string("calendarId");
  if (!calendar_id) return calendar_id.failure();
  auto raw_ops = args.array("ops");
  if (!raw_ops) return raw_ops.failure();
  // The whole list is decoded before the calendar is touched, so one operation that does not
  // decode fails the command with none applied, and the error is reported against "ops".
  auto ops = google::decode_ops(*raw_ops);
  if (!ops) return args.invalid("ops", ops.error());
  auto results = google::google_apply(ctx.runtime, *client_id, *calendar_id, *ops);
  if (!results) return results.failure();
  // Starting from an array makes an empty result list answer [] and not null. Entries keep the
  // order in which google_apply returned them.
  OrderedJson out = OrderedJson::array();
  for (const auto& r : *results) out.push_back(r.to_json());
  return Reply::json(out);
}

}  // namespace quillbee::commands
