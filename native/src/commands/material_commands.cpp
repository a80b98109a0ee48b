// Placeholder answers until these commands are built.
#include "commands/handlers.h"

namespace quillbee::commands {
CommandResult material_import(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult material_read_text(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult material_read_pdf(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult material_delete_file(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult open_url(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
CommandResult open_path(CommandContext&, const CommandArgs& a) { return not_in_this_build(a); }
}  // namespace quillbee::commands
