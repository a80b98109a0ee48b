// Placeholder answers until these commands are built.
#include "commands/handlers.h"

namespace quillbee::commands {
CommandResult db_select(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult db_execute(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult db_transaction(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
}  // namespace quillbee::commands
