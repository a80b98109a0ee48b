// Placeholder answers until these commands are built.
#include "commands/handlers.h"

namespace quillbee::commands {
CommandResult spotify_connect(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult spotify_disconnect(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult spotify_status(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult spotify_account_status(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult spotify_playlists(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult spotify_control(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
}  // namespace quillbee::commands
