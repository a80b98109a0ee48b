#include "commands/dispatcher.h"

#include <array>
#include <vector>

#include "commands/handlers.h"
#include "lib/runtime.h"

namespace quillbee {
namespace {

constexpr size_t kMinName = 8;
constexpr size_t kMaxName = 22;

#define QUILLBEE_SPEC(name, mode) CommandSpec{#name, QUILLBEE_MODE_##mode, &commands::name},
#define QUILLBEE_MODE_SYNC false
#define QUILLBEE_MODE_ASYNC true
const CommandSpec kCommands[] = {QUILLBEE_COMMANDS(QUILLBEE_SPEC)};
#undef QUILLBEE_SPEC

using ByLength = std::array<std::vector<const CommandSpec*>, kMaxName + 1>;

const ByLength& commands_by_length() {
  static const ByLength table = [] {
    ByLength t;
    for (const CommandSpec& c : kCommands) t[c.name.size()].push_back(&c);
    return t;
  }();
  return table;
}

CommandResult run(const CommandSpec& spec, CommandContext& ctx, const CommandRequest& request) {
  auto args = CommandArgs::parse(request.name, request.bytes_body, request.body);
  if (!args) return args.failure();
  // A handler that throws (a library fault, memory exhaustion) must still
  // answer its caller instead of taking the program down.
  try {
    return spec.handler(ctx, *args);
  } catch (const std::exception& e) {
    return fail(std::string(spec.name) + " failed: " + e.what());
  }
}

}  // namespace

const CommandSpec* find_command(std::string_view name) {
  if (name.size() < kMinName || name.size() > kMaxName) return nullptr;
  for (const CommandSpec* c : commands_by_length()[name.size()])
    if (c->name == name) return c;
  return nullptr;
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
