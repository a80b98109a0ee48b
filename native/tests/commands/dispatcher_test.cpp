#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include "commands/app_state.h"
#include "commands/command_list.h"
#include "lib/runtime.h"
#include "lib/startup.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

class NullEvents final : public EventSink {
 public:
  void emit(const std::string&, const std::string&) override {}
};

TEST(Dispatcher, KnowsExactlyTheCommandTable) {
  int sync = 0, async = 0;
#define COUNT(name, mode) (find_command(#name)->async ? async : sync)++;
  QUILLBEE_COMMANDS(COUNT)
#undef COUNT
  EXPECT_EQ(sync, 18);
  EXPECT_EQ(async, 17);
  EXPECT_FALSE(find_command("google_timezone")->async);
  EXPECT_TRUE(find_command("sync_snapshot")->async);
}

TEST(Dispatcher, DeclinesNamesThatAreNotCommands) {
  for (const char* name : {"app_inf", "material_delete_file_x", "App_info", "APP_INFO", "db_selec",
                           "db_select ", "", "google_ensure_calendars"})
    EXPECT_EQ(find_command(name), nullptr) << name;
}

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = setup_app({tmp.path().string(), std::nullopt, "/nowhere"});
    ASSERT_TRUE(s.ok());
    state = *s;
  }
  // Runs a command and waits for its answer.
  std::optional<CommandResult> call(const std::string& name, const std::string& body,
                                    bool bytes = false) {
    CommandContext ctx{*state, runtime, events};
    std::promise<CommandResult> answer;
    auto future = answer.get_future();
    bool handled = invoke_handler(ctx, CommandRequest{name, bytes, body},
                                  [&](CommandResult r) { answer.set_value(std::move(r)); });
    if (!handled) return std::nullopt;
    return future.get();
  }
  testing::TempDir tmp;
  std::shared_ptr<AppState> state;
  Runtime runtime{2, 2};
  NullEvents events;
};

TEST_F(DispatchTest, ArgumentTexts) {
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
  for (const auto& c : cases) {
    auto r = call(c.command, c.body, c.bytes);
    ASSERT_TRUE(r.has_value()) << c.command;
    ASSERT_FALSE(r->ok()) << c.command << " " << c.body;
    EXPECT_EQ(r->error(), c.expected);
  }
}

TEST_F(DispatchTest, AppInfoDescribesTheDataFolder) {
  auto r = call("app_info", "{}");
  ASSERT_TRUE(r && r->ok());
  auto info = OrderedJson::parse(r->value().body);
  std::vector<std::string> keys;
  for (auto& [k, v] : info.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "schemaVersion", "dataDir", "dbPath",
                                            "backupsDir", "materialsDir", "startupError"}));
  EXPECT_EQ(info["version"], "1.4.0");
  EXPECT_EQ(info["schemaVersion"], 5);
  EXPECT_EQ(info["dbPath"], (tmp / "quillbee.sqlite3").string());
  EXPECT_TRUE(info["startupError"].is_null());
}

TEST_F(DispatchTest, AsyncCommandsAnswerFromTheRuntime) {
  auto r = call("ai_has_key", "{}");
  ASSERT_TRUE(r.has_value());
}

TEST(AppInfo, ReportsTheStartUpError) {
  testing::TempDir tmp;
  AppState state(DataPaths::from_data_dir(tmp.path()), nullptr, std::string("it broke"));
  Runtime runtime(1, 1);
  NullEvents events;
  CommandContext ctx{state, runtime, events};
  std::optional<CommandResult> got;
  ASSERT_TRUE(invoke_handler(ctx, {"app_info", false, ""}, [&](CommandResult r) { got = r; }));
  ASSERT_TRUE(got && got->ok());
  EXPECT_EQ(Json::parse(got->value().body)["startupError"], "it broke");
  got.reset();
  invoke_handler(ctx, {"db_select", false, R"({"sql":"SELECT 1","params":[]})"},
                 [&](CommandResult r) { got = r; });
  ASSERT_TRUE(got && !got->ok());
  EXPECT_EQ(got->error(), kDataNotAvailable);
}

}  // namespace
}  // namespace quillbee
