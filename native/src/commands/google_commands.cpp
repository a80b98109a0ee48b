// Placeholder answers until these commands are built.
#include "commands/handlers.h"

namespace quillbee::commands {
CommandResult google_connect(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult google_disconnect(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult google_ensure_calendar(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult google_delete_calendar(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult google_apply(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
}  // namespace quillbee::commands
