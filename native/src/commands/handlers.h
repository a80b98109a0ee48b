// One handler per command; each family of commands lives in its own file.
#pragma once
#include "commands/command.h"
#include "commands/command_list.h"

namespace quillbee::commands {

#define QUILLBEE_DECLARE_HANDLER(name, mode) CommandResult name(CommandContext&, const CommandArgs&);
QUILLBEE_COMMANDS(QUILLBEE_DECLARE_HANDLER)
#undef QUILLBEE_DECLARE_HANDLER

// sync_replace while another replacement of this process is still running.
inline constexpr const char* kSyncReplaceRunningText =
    "The last synced copy is still being put in place. Try again when it has finished.";

}  // namespace quillbee::commands
