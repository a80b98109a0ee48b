// Hostile arguments over the headless shell's HTTP contract reach the same
// decoding as the window's and get the same answers.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "lib/json.h"
#include "support/headless_process.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

using testing::HeadlessProcess;

TEST(HeadlessShell, RefusesDeeplyNestedArgumentsAndKeepsServing) {
  testing::TempDir tmp;
  HeadlessProcess app((tmp / "data").string(), {{"QUILLBEE_SHELL_TOKEN", "test-token"}});
  ASSERT_TRUE(app.ready()) << app.ready_line();

  // Balanced brackets, so the text is well-formed JSON and only its depth can be the reason for
  // refusal. Inside the `params` array below it nests 40,001 arrays deep, far past the limit of
  // 100.
  const std::string deep = std::string(40000, '[') + std::string(40000, ']');
  auto refused = app.invoke("db_select", R"({"sql":"SELECT 1","params":[)" + deep + "]}");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(Json::parse(refused.body),
            "invalid args `params` for command `db_select`: arrays and objects nested more than "
            "100 levels deep");
  // Here the nested value is the whole `ops` argument, and the message must name that argument and
  // command instead.
  auto async_refused = app.invoke("google_apply", R"({"clientId":"c","calendarId":"k","ops":)" + deep + "}");
  EXPECT_EQ(async_refused.status, 400);
  EXPECT_EQ(Json::parse(async_refused.body),
            "invalid args `ops` for command `google_apply`: arrays and objects nested more than "
            "100 levels deep");

  // Goes to the same process: had decoding the deep input exhausted its stack, nothing would be
  // left to answer this ordinary query.
  auto fine = app.invoke("db_select", R"({"sql":"SELECT 1 AS one","params":[]})");
  EXPECT_EQ(fine.status, 200);
  EXPECT_EQ(fine.body, R"([{"one":1}])");
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace quillbee
