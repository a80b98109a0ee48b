// Placeholder answers until these commands are built.
#include "commands/handlers.h"

namespace quillbee::commands {
CommandResult export_csv(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult export_json(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
}  // namespace quillbee::commands
