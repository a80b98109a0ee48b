// The command channel's argument decoding: a raw request body as the shell
// hands it over, decoded for a command name by the dispatcher, and every
// accessor a handler decodes its arguments with.
//
// Input: one selector byte (which command; the high bit sends the body as raw
// bytes instead of JSON), then the body. The commands run are those whose
// handlers touch nothing outside the process when there is no database (the
// state has none, as after a failed start-up), so the run exercises decoding
// and the handlers' first steps, never files, the network or the desktop.
//
// Properties: nothing crashes or throws out of the decoder, every answer (a
// reply body or a failure text) is valid UTF-8, since it reaches the
// interface as JSON text, and a failure never comes back empty.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "commands/app_state.h"
#include "commands/command.h"
#include "commands/dispatcher.h"
#include "commands/sql_statements.h"
#include "fuzz_support.h"
#include "lib/runtime.h"
#include "lib/utf8.h"

namespace quillbee::fuzz {
namespace {

class NoEvents : public EventSink {
 public:
  void emit(const std::string&, const std::string&) override {}
};

constexpr const char* kCommands[] = {"app_info",      "db_select",  "db_execute",
                                     "db_transaction", "backup_create", "export_csv",
                                     "export_json",   "google_timezone"};
constexpr const char* kKeys[] = {"sql", "params", "statements", "reason", "path", "dest",
                                 "destDir", "fileName", "reveal", "url", "value", ""};

struct World {
  AppState state{DataPaths::from_data_dir("/nonexistent/quillbee-fuzz"), nullptr,
                 std::string("The database failed its integrity check (fuzz).")};
  Runtime runtime{1, 1};
  NoEvents events;
};

World& world() {
  static World* w = new World;  // lives for the whole run; its threads stay idle
  return *w;
}

void require_text(const std::string& text, const char* what) {
  require(is_valid_utf8(text), what, text);
}

template <typename T>
void check_result(const Result<T>& r) {
  if (!r) {
    require(!r.error().empty(), "a failure has a text");
    require_text(r.error(), "a failure text is valid UTF-8");
  }
}

// Every way a handler reads its arguments, on every key it might ask for.
void decode_everything(const CommandArgs& args) {
  for (const char* key : kKeys) {
    check_result(args.string(key));
    check_result(args.optional_string(key));
    check_result(args.boolean(key));
    check_result(args.array(key));
    check_result(args.value(key));
    check_result(args.optional_value(key));
  }
  check_result(decode_statements(args, "statements"));
  for (const char* pointer : {"", "/statements/0", "/statements/1", "/params"})
    if (auto key = args.duplicate_key_at(pointer)) require_text(*key, "a duplicated key is UTF-8");
}

}  // namespace
}  // namespace quillbee::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillbee;
  using namespace quillbee::fuzz;
  if (size == 0) return 0;
  const std::string command = kCommands[(data[0] & 0x7f) % std::size(kCommands)];
  const bool bytes_body = data[0] & 0x80;
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

  // The name lookup sees arbitrary bytes too.
  (void)find_command(body.substr(0, 24));

  auto args = CommandArgs::parse(command, bytes_body, body);
  check_result(args);
  if (args) decode_everything(*args);

  World& w = world();
  CommandContext ctx{w.state, w.runtime, w.events};
  std::optional<CommandResult> answer;
  bool handled = invoke_handler(ctx, CommandRequest{command, bytes_body, body},
                                [&](CommandResult r) { answer.emplace(std::move(r)); });
  require(handled && answer.has_value(), "a synchronous command answers at once");
  if (*answer) require_text((*answer)->body, "a reply body is valid UTF-8");
  else check_result(*answer);
  return 0;
}
