// The headless shell end to end: the real program on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "lib/json.h"
#include "support/headless_process.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

using testing::HeadlessProcess;

// Runs the real program on a loopback port and talks to it as a page or script would, by commands,
// page requests and the event stream. Each test has its own temporary folder and process, so no
// state passes between them. A test first looks at whether the shell became ready, since port,
// code and answers mean something only then, and stops it with a signal at the end. What start-up
// and exit leave behind, such as error text and the database log, is read after that stop.
TEST(HeadlessShell, ServesTheCommandContract) {
  testing::TempDir tmp;
  HeadlessProcess app((tmp / "data").string(), {{"QUILLBEE_SHELL_TOKEN", "test-token"}});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  EXPECT_EQ(app.ready_line(),
            "listening on http://127.0.0.1:" + std::to_string(app.port()) + "/?access=" + app.code());

  auto info = app.invoke("app_info");
  EXPECT_EQ(info.status, 200);
  EXPECT_EQ(info.content_type, "application/json");
  auto parsed = Json::parse(info.body);
  // Version and schema number are pinned here, so raising either one means changing this test as
  // well.
  EXPECT_EQ(parsed["version"], "1.4.0");
  EXPECT_EQ(parsed["schemaVersion"], 6);

  auto missing = app.invoke("app_infox");
  EXPECT_EQ(missing.status, 404);
  // Errors come back as a JSON string, so the body is parsed before it is compared; the raw text
  // would still have its quotes.
  EXPECT_EQ(Json::parse(missing.body), "Command app_infox not found");

  auto bad_args = app.invoke("db_select", R"({"sql":"SELECT 1"})");
  EXPECT_EQ(bad_args.status, 400);
  EXPECT_EQ(Json::parse(bad_args.body),
            "invalid args `params` for command `db_select`: command db_select missing required "
            "key params");

  EXPECT_EQ(app.invoke("app_info", "{}", false, std::string("wrong")).status, 403);
  EXPECT_EQ(app.invoke("app_info", "{}", false, std::string("")).status, 403);
  // The call below differs only in its Origin, the shell's own address and port, and gets 200. The
  // refusal here therefore comes from the foreign Origin and not from the token.
  EXPECT_EQ(app.invoke("app_info", "{}", false, std::nullopt, {{"Origin", "http://evil.example"}})
                .status,
            403);
  EXPECT_EQ(app.invoke("app_info", "{}", false, std::nullopt,
                       {{"Origin", "http://127.0.0.1:" + std::to_string(app.port())}})
                .status,
            200);

  auto page = app.get("/");
  EXPECT_EQ(page.status, 200);
  // Searching from position 0 only makes this a prefix test, so a charset after the type is
  // accepted.
  EXPECT_EQ(page.content_type.rfind("text/html", 0), 0u);
  EXPECT_EQ(app.get("/no-such-file.js").status, 404);

  EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST(HeadlessShell, PrintsARandomCodeWithOrWithoutAScriptToken) {
  testing::TempDir tmp;
  HeadlessProcess app((tmp / "data").string(), {}, {"QUILLBEE_SHELL_TOKEN"});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  // 64 hex digits at 4 bits each make a code of 256 bits.
  EXPECT_EQ(app.code().size(), 64u);
  EXPECT_EQ(app.code().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(app.invoke("app_info", "{}", false, std::string("")).status, 403);
  EXPECT_EQ(app.stop(SIGINT), 0);
}

TEST(HeadlessShell, ExitCheckpointsTheLog) {
  testing::TempDir tmp;
  auto data = tmp / "data";
  HeadlessProcess app(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  ASSERT_TRUE(app.ready());
  EXPECT_EQ(app.stop(SIGINT), 0);
  auto wal = data / "quillbee.sqlite3-wal";
  // SQLite may delete its write-ahead log on a clean close or leave it empty. Either will do;
  // bytes left in it would mean the log was not cleared on exit.
  EXPECT_TRUE(!std::filesystem::exists(wal) || std::filesystem::file_size(wal) == 0);
}

TEST(HeadlessShell, StartUpFailureIsReported) {
  testing::TempDir tmp;
  testing::write_file(tmp / "file", "x");
  // The data folder is given as the path of an ordinary file, so creating the folder must fail.
  HeadlessProcess app((tmp / "file").string());
  EXPECT_FALSE(app.ready());
  app.stop(SIGTERM);
  EXPECT_NE(app.stderr_text().find("error while building Quillbee: Could not create"),
            std::string::npos)
      << app.stderr_text();
}

TEST(HeadlessShell, EventStreamRequiresTheToken) {
  testing::TempDir tmp;
  HeadlessProcess app((tmp / "data").string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  ASSERT_TRUE(app.ready());
  // A browser's EventSource cannot set request headers, which is why this token is part of the
  // address.
  EXPECT_EQ(app.get("/events?token=nope").status, 403);
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace quillbee
