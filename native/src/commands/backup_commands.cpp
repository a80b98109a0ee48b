// Placeholder answers until these commands are built.
#include "commands/handlers.h"

namespace quillbee::commands {
CommandResult backup_create(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult backup_overview(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult backup_verify(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult backup_restore(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult backup_save_copy(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
}  // namespace quillbee::commands
