#include "commands/dispatcher.h"

#include <iterator>
#include <new>
#include <unordered_map>

#include "commands/handlers.h"
#include "lib/runtime.h"

namespace quillbee {
namespace {

#define QUILLBEE_SPEC(name, mode) CommandSpec{#name, QUILLBEE_MODE_##mode, &commands::name},
#define QUILLBEE_MODE_SYNC false
#define QUILLBEE_MODE_ASYNC true
constexpr CommandSpec kCommands[] = {QUILLBEE_COMMANDS(QUILLBEE_SPEC)};
#undef QUILLBEE_SPEC

constexpr bool names_are_unique() {
  for (size_t i = 0; i < std::size(kCommands); ++i)
    for (size_t j = i + 1; j < std::size(kCommands); ++j)
      if (kCommands[i].name == kCommands[j].name) return false;
  return true;
}
static_assert(names_are_unique(), "a command name appears twice in the command list");

// A plain map: any name, of any length, is looked up the same way.
using ByName = std::unordered_map<std::string_view, const CommandSpec*>;

const ByName& commands_by_name() {
  static const ByName table = [] {
    ByName t;
    t.reserve(std::size(kCommands));
    for (const CommandSpec& c : kCommands) t.emplace(c.name, &c);
    return t;
  }();
  return table;
}

// The request is used up: its body moves into the arguments.
CommandResult run(const CommandSpec& spec, CommandContext& ctx, CommandRequest& request) {
  auto args = CommandArgs::parse(request.name, request.bytes_body, std::move(request.body));
  if (!args) return args.failure();
  // A handler that throws (a library fault, memory exhaustion) must still
  // answer its caller instead of taking the program down.
  try {
    return spec.handler(ctx, *args);
  } catch (const std::bad_alloc&) {
    // A whole export is built in memory, and it is what runs out first; the
    // student is told what happened in words, not the library's.
    return fail(kOutOfMemoryText);
  } catch (const std::exception& e) {
    return fail(std::string(spec.name) + " failed: " + e.what());
  }
}

}  // namespace

const CommandSpec* find_command(std::string_view name) {
  const ByName& table = commands_by_name();
  auto found = table.find(name);
  return found == table.end() ? nullptr : found->second;
}

bool invoke_handler(CommandContext& ctx, CommandRequest request, Responder respond) {
  const CommandSpec* spec = find_command(request.name);
  if (!spec) return false;
  if (!spec->async) {
    respond(run(*spec, ctx, request));
    return true;
  }
  ctx.runtime.spawn([spec, ctx, request = std::move(request), respond = std::move(respond)]() mutable {
    respond(run(*spec, ctx, request));
  });
  return true;
}

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace quillbee
