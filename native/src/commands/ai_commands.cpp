// Placeholder answers until these commands are built.
#include "commands/handlers.h"

namespace quillbee::commands {
CommandResult ai_generate(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult ai_set_key(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult ai_has_key(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult ai_clear_key(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
}  // namespace quillbee::commands
