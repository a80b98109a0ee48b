// Spotify: the client on this computer (status and control) and the
// account's playlists through the Web API.
#include "commands/handlers.h"
#include "lib/runtime.h"
#include "net/service_settings.h"
#include "platform/media_player.h"
#include "spotify_web/account.h"
#include "spotify_web/desktop_control.h"

namespace quillbee::commands {
namespace {

// The four values go in by position, so their order here has to follow the order ControlTiming
// expects.
spotify::ControlTiming control_timing() {
  net::ServiceSettings s = net::service_settings();
  return spotify::ControlTiming{s.spotify_launch_poll, s.spotify_launch_polls,
                                s.spotify_launch_settle, s.spotify_action_pause};
}

// Status and control both answer through here, so the interface reads one JSON shape whether it
// asked for the state or changed it.
CommandResult status_reply(const Result<spotify::PlayerStatus>& status) {
  if (!status) return status.failure();
  return Reply::json(status->to_json());
}

}  // namespace

CommandResult spotify_status(CommandContext& ctx, const CommandArgs&) {
  auto status = ctx.runtime.block_on([] {
    auto player = platform::media_player();
    return spotify::read_player_status(*player);
  });
  return status_reply(status);
}

CommandResult spotify_control(CommandContext& ctx, const CommandArgs& args) {
  auto action = args.string("action");
  if (!action) return action.failure();
  auto value = args.optional_string("value");
  if (!value) return value.failure();
  auto timing = control_timing();
  // Capturing by reference works because block_on returns only when the lambda has finished, so
  // action, value and timing outlive their use.
  auto status = ctx.runtime.block_on([&] {
    auto player = platform::media_player();
    return spotify::run_spotify_action(*player, *action, *value, timing);
  });
  // The hook depends on the action alone: it runs after the player call has ended and before
  // status is looked at, so a failed play_uri reaches it too.
  if (*action == "play_uri") spotify::run_after_play_uri_hook();
  return status_reply(status);
}

CommandResult spotify_connect(CommandContext& ctx, const CommandArgs& args) {
  auto client_id = args.string("clientId");
  if (!client_id) return client_id.failure();
  Status s = spotify::spotify_connect(ctx.runtime, *client_id);
  if (!s) return s.failure();
  return Reply::null();
}

CommandResult spotify_disconnect(CommandContext& ctx, const CommandArgs&) {
  // forget_spotify takes no runtime, so the wait is arranged here, while spotify_connect is handed
  // the runtime itself.
  Status s = ctx.runtime.block_on([] { return spotify::forget_spotify(); });
  if (!s) return s.failure();
  return Reply::null();
}

CommandResult spotify_account_status(CommandContext&, const CommandArgs&) {
  // There is no failure branch, as the call gives its JSON directly and not a result to check.
  return Reply::json(spotify::spotify_account_status());
}

CommandResult spotify_playlists(CommandContext& ctx, const CommandArgs& args) {
  auto client_id = args.string("clientId");
  if (!client_id) return client_id.failure();
  auto list = spotify::spotify_playlists(ctx.runtime, *client_id);
  if (!list) return list.failure();
  return Reply::json(*list);
}

}  // namespace quillbee::commands
