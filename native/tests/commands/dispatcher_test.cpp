/*
 * Exercises the path from a command name and a raw request body to an answer: lookup by exact
 * name, decoding of the arguments, then the handler's result. Most tests go through a fixture that
 * starts the app on a temporary folder and turns the callback of invoke_handler into a value the
 * test can wait for. The refusal tests compare whole sentences, so a reworded message fails here.
 * The last test builds its state by hand, without a database, to see what is still answered then.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "commands/app_state.h"
#include "commands/command_list.h"
#include "lib/runtime.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

// The command context needs somewhere to send events; these tests look only at answers, so what is
// emitted is dropped.
class NullEvents final : public EventSink {
 public:
  void emit(const std::string&, const std::string&) override {}
};

TEST(Dispatcher, KnowsExactlyTheCommandTable) {
  int sync = 0, async = 0;
// The conditional yields one of the two counters itself, not a copy, so the increment lands in the
// right one. The count follows the flag that the lookup returns, not the table's own mode column.
#define COUNT(name, mode) (find_command(#name)->async ? async : sync)++;
  QUILLBEE_COMMANDS(COUNT)
#undef COUNT
  EXPECT_EQ(sync, 18);
  EXPECT_EQ(async, 20);
  EXPECT_FALSE(find_command("google_timezone")->async);
  EXPECT_TRUE(find_command("sync_snapshot")->async);
}

TEST(Dispatcher, DeclinesNamesThatAreNotCommands) {
  // Near misses of real names: one letter short, a suffix too many, other capitals, a trailing
  // space, nothing at all. The lookup has to match the whole name exactly.
  for (const char* name : {"app_inf", "material_delete_file_x", "App_info", "APP_INFO", "db_selec",
                           "db_select ", "", "google_ensure_calendars"})
    EXPECT_EQ(find_command(name), nullptr) << name;
}

// Gives each test its own started app in its own temporary folder, so no rows or settings carry
// over from one test to the next.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = setup_app({tmp.path().string(), std::nullopt, "/nowhere"});
    // A fatal failure in SetUp keeps the test body from running, so the bodies can use state
    // without checking it.
    ASSERT_TRUE(s.ok());
    state = *s;
  }
  // Runs a command and waits for its answer.
  std::optional<CommandResult> call(const std::string& name, const std::string& body,
                                    bool bytes = false) {
    CommandContext ctx{*state, runtime, events};
    // The callback may run on a runtime thread, so the answer crosses over in a promise. The
    // context and the promise live on this stack frame, which is why the call must not return
    // before an accepted request has answered.
    std::promise<CommandResult> answer;
    auto future = answer.get_future();
    bool handled = invoke_handler(ctx, CommandRequest{name, bytes, body},
                                  [&](CommandResult r) { answer.set_value(std::move(r)); });
    // A declined request never fulfils the promise, so waiting on the future here would block for
    // ever. The empty optional tells the caller that nobody took the command.
    if (!handled) return std::nullopt;
    return future.get();
  }
  // Declared first and therefore destroyed last, after the runtime has gone and the fixture's hold
  // on the state is released.
  testing::TempDir tmp;
  std::shared_ptr<AppState> state;
  Runtime runtime{2, 2};
  NullEvents events;
};

TEST_F(DispatchTest, ArgumentTexts) {
  // Each case breaks one argument of an otherwise plausible request. The message names that
  // argument and the command, then says whether the key was missing, had the wrong type or came in
  // a bytes payload, which has no keys at all.
  struct Case {
    const char* command;
    std::string body;
    bool bytes;
    std::string expected;
  } cases[] = {
      {"db_select", R"({"sql":"SELECT 1"})", false,
       "invalid args `params` for command `db_select`: command db_select missing required key "
       "params"},
      {"db_select", R"({"sql":"SELECT 1","params":{}})", false,
       "invalid args `params` for command `db_select`: invalid type: map, expected a sequence"},
      {"db_select", R"({"sql":5,"params":[]})", false,
       "invalid args `sql` for command `db_select`: invalid type: integer `5`, expected a string"},
      {"db_select", R"({"params":[]})", false,
       "invalid args `sql` for command `db_select`: command db_select missing required key sql"},
      {"open_path", R"({"path":"/tmp"})", false,
       "invalid args `reveal` for command `open_path`: command open_path missing required key "
       "reveal"},
      {"open_path", R"({"path":"/tmp","reveal":"yes"})", false,
       "invalid args `reveal` for command `open_path`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"db_execute", "abc", true,
       "invalid args `sql` for command `db_execute`: command db_execute expected a value for key "
       "sql but the IPC call used a bytes payload"},
  };
  // The two assertions come before the comparison because reading the error needs an answer that
  // exists and has failed.
  for (const auto& c : cases) {
    auto r = call(c.command, c.body, c.bytes);
    ASSERT_TRUE(r.has_value()) << c.command;
    ASSERT_FALSE(r->ok()) << c.command << " " << c.body;
    EXPECT_EQ(r->error(), c.expected);
  }
}

// Builds nested empty arrays as text: depth 2 gives [[]]. The nesting equals depth.
std::string arrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }
// Builds nested objects around the number 1: depth 2 gives {"a":{"a":1}}.
std::string objects(size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += R"({"a":)";
  return text + "1" + std::string(depth, '}');
}

// A deep text is refused from one pass over it: nothing is built, so 40,000
// levels cost no more than their 80 KB (they used to cost gigabytes, and
// 10,000 overflowed the stack under the address sanitizer).
TEST_F(DispatchTest, RefusesDeepNestingBeforeDecoding) {
  const std::string deep = "arrays and objects nested more than 100 levels deep";
  // The name in the message is the top-level member that holds the deep value, however far down it
  // lies: a deep schema is reported as `request`. Depth is judged before types and unknown keys,
  // so `url` gets this message although it should be a string, and so does the undeclared `extra`.
  struct Case {
    const char* command;
    std::string body;
    std::string expected;
  } cases[] = {
      {"db_select", R"({"sql":"SELECT 1","params":[)" + arrays(40000) + "]}",
       "invalid args `params` for command `db_select`: " + deep},
      {"db_select", R"({"sql":"SELECT 1","params":[)" + arrays(10000) + "]}",
       "invalid args `params` for command `db_select`: " + deep},
      {"db_execute", R"({"params":[)" + objects(10000) + R"(],"sql":"SELECT 1"})",
       "invalid args `params` for command `db_execute`: " + deep},
      // Named as written once its escapes are read; an undeclared key too.
      {"db_select", R"({"sql":"SELECT 1","params":[)" + arrays(200) + "]}",
       "invalid args `params` for command `db_select`: " + deep},
      {"db_select", R"({"sql":"SELECT 1","params":[],"extra":)" + arrays(200) + "}",
       "invalid args `extra` for command `db_select`: " + deep},
      {"db_transaction", R"({"statements":[["SELECT ?",[)" + arrays(10000) + "]]]}",
       "invalid args `statements` for command `db_transaction`: " + deep},
      {"ai_generate",
       R"({"request":{"model":"m","system":"s","prompt":"p","schema":)" + objects(10000) + "}}",
       "invalid args `request` for command `ai_generate`: " + deep},
      {"google_apply", R"({"clientId":"c","calendarId":"k","ops":)" + arrays(10000) + "}",
       "invalid args `ops` for command `google_apply`: " + deep},
      {"open_url", R"({"url":)" + objects(10000) + "}",
       "invalid args `url` for command `open_url`: " + deep},
      // Deep outside any member of an object.
      {"db_select", arrays(40000), "invalid args for command `db_select`: " + deep},
  };
  for (const auto& c : cases) {
    auto r = call(c.command, c.body);
    ASSERT_TRUE(r.has_value()) << c.command;
    // Only the first 80 characters of the body are printed, as a failing case could otherwise fill
    // the log with tens of thousands of brackets.
    ASSERT_FALSE(r->ok()) << c.command << " " << c.body.substr(0, 80);
    EXPECT_EQ(r->error(), c.expected) << c.body.substr(0, 80);
  }
}

TEST_F(DispatchTest, NestingUpToTheLimitDecodesAsBefore) {
  // The object, `params` and 98 arrays: exactly 100 levels.
  auto r = call("db_select", R"({"sql":"SELECT ? AS v","params":[)" + arrays(98) + "]}");
  ASSERT_TRUE(r && r->ok()) << (r ? r->error() : "unhandled");
  // A nested array given as a parameter reaches SQL as its JSON text, so the column comes back as
  // a string of 98 opening and 98 closing brackets.
  EXPECT_EQ(r->value().body, Json::array({Json::object({{"v", arrays(98)}})}).dump());
  // One array more makes 101 levels, the first depth that is refused.
  r = call("db_select", R"({"sql":"SELECT ? AS v","params":[)" + arrays(99) + "]}");
  ASSERT_TRUE(r && !r->ok());

  // Brackets inside strings are text, escaped quotes included.
  const std::string text = "\\\"" + std::string(500, '[') + "{";
  // The body holds a backslash and a quote, then 500 brackets. A scan that took the escaped quote
  // for the end of the string would count those brackets and refuse the request.
  r = call("db_select", R"({"sql":"SELECT ? AS v","params":[")" + text + R"("]})");
  ASSERT_TRUE(r && r->ok()) << (r ? r->error() : "unhandled");
  EXPECT_EQ(Json::parse(r->value().body)[0]["v"], "\"" + std::string(500, '[') + "{");

  // A request as deep as the interface's deepest (an AI reply schema) is
  // decoded; the unknown model is the first thing its body refuses.
  Json schema = {{"type", "string"}};
  // Each round wraps the schema in three more objects, so twelve rounds give 37 levels with the
  // innermost one. The request and its outer object make 39, well under the limit.
  for (int i = 0; i < 12; ++i)
    schema = {{"type", "object"}, {"properties", {{"items", {{"type", "array"}, {"items", schema}}}}}};
  Json request = {{"request", {{"model", "m"}, {"system", "s"}, {"prompt", "p"}, {"schema", schema}}}};
  r = call("ai_generate", request.dump());
  ASSERT_TRUE(r && !r->ok());
  EXPECT_EQ(r->error(), "Choose a supported model in Settings › AI.");
}

TEST_F(DispatchTest, AppInfoDescribesTheDataFolder) {
  auto r = call("app_info", "{}");
  ASSERT_TRUE(r && r->ok());
  // Parsed with key order kept, because the list below checks the order of the members as well as
  // their names.
  auto info = OrderedJson::parse(r->value().body);
  std::vector<std::string> keys;
  for (auto& [k, v] : info.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "schemaVersion", "dataDir", "dbPath",
                                            "backupsDir", "materialsDir", "startupError"}));
  EXPECT_EQ(info["version"], "1.4.0");
  EXPECT_EQ(info["schemaVersion"], 6);
  EXPECT_EQ(info["dbPath"], (tmp / "quillbee.sqlite3").string());
  EXPECT_TRUE(info["startupError"].is_null());
}

TEST_F(DispatchTest, AsyncCommandsAnswerFromTheRuntime) {
  auto r = call("ai_has_key", "{}");
  // Whether a key exists is left open; what counts is that the callback ran, since call() would
  // otherwise never return.
  ASSERT_TRUE(r.has_value());
}

TEST(AppInfo, ReportsTheStartUpError) {
  testing::TempDir tmp;
  // The state has no database, only a start-up error, as after a failed start.
  AppState state(DataPaths::from_data_dir(tmp.path()), nullptr, std::string("it broke"));
  Runtime runtime(1, 1);
  NullEvents events;
  CommandContext ctx{state, runtime, events};
  std::optional<CommandResult> got;
  // Nothing waits here: the result is read as soon as invoke_handler returns, so this works only
  // for commands that answer before it does.
  ASSERT_TRUE(invoke_handler(ctx, {"app_info", false, ""}, [&](CommandResult r) { got = r; }));
  ASSERT_TRUE(got && got->ok());
  EXPECT_EQ(Json::parse(got->value().body)["startupError"], "it broke");
  // Cleared so that the next assertion cannot pass on the answer of the previous command.
  got.reset();
  invoke_handler(ctx, {"db_select", false, R"({"sql":"SELECT 1","params":[]})"},
                 [&](CommandResult r) { got = r; });
  ASSERT_TRUE(got && !got->ok());
  EXPECT_EQ(got->error(), kDataNotAvailable);
}

}  // namespace
}  // namespace quillbee
