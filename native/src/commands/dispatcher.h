// The command dispatcher: recognises the 38 command names and runs each one
// where it belongs, synchronous commands on the calling (UI) thread and the
// others as tasks on the async runtime. Transports own framing only.
#pragma once
#include <string_view>

#include "commands/command.h"

namespace quillbee {

struct CommandSpec {
  std::string_view name;
  bool async;
  Handler handler;
};

// The command with exactly this name, compared byte for byte, or nothing.
const CommandSpec* find_command(std::string_view name);

// Answers through `respond` (possibly later, from a worker thread) and returns
// true, or returns false without answering when the name is not a command.
bool invoke_handler(CommandContext& ctx, CommandRequest request, Responder respond);

// The answer of a command that ran out of memory.
inline constexpr const char* kOutOfMemoryText =
    "There wasn’t enough memory to finish this. Close some other apps and try again.";

// "Command {name} not found", the shell's answer for a declined name.
std::string command_not_found_text(std::string_view name);

}  // namespace quillbee
