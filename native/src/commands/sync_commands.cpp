// Placeholder answers until these commands are built.
#include "commands/handlers.h"

namespace quillbee::commands {
CommandResult sync_snapshot(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult sync_replace(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
}  // namespace quillbee::commands
