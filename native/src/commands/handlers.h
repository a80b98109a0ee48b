// One handler per command; each family of commands lives in its own file.
#pragma once
#include "commands/command.h"
#include "commands/command_list.h"

namespace quillbee::commands {

#define QUILLBEE_DECLARE_HANDLER(name, mode) CommandResult name(CommandContext&, const CommandArgs&);
QUILLBEE_COMMANDS(QUILLBEE_DECLARE_HANDLER)
#undef QUILLBEE_DECLARE_HANDLER

}  // namespace quillbee::commands
