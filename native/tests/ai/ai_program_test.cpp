// The whole program: a key stored with ai_set_key lives in the real keyring
// and is still seen after the program restarts; generation goes to the
// provider address given by the loopback override.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "../support/services/fake_http_server.h"
#include "../support/services/headless_program.h"
#include "../support/services/session_bus.h"

namespace quillbee {
namespace {

using testing::CannedReply;
using testing::FakeHttpServer;
using testing::HeadlessProgram;

TEST(AiProgram, KeySurvivesRestartAndGenerationUsesOverride) {
  QB_START_KEYRING_OR_SKIP(keyring);
  FakeHttpServer provider([](const auto&) {
    return CannedReply{200, R"({"model":"claude-haiku-5-5","content":[{"type":"text","text":"ok"}]})"};
  });
  char tmpl[] = "/tmp/qb-program-XXXXXX";
  std::filesystem::path data = std::filesystem::path(::mkdtemp(tmpl)) / "data";
  std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=" + keyring->bus().address(),
                                  "QUILLBEE_AI_API_BASE=" + provider.base()};
  std::string why;
  {
    auto program = HeadlessProgram::start(data.string(), env, &why);
    ASSERT_TRUE(program) << why;
    EXPECT_EQ(program->call("ai_has_key").body, "false");
    auto set = program->call("ai_set_key", R"({"key":"sk-ant-api03-program-test-key"})");
    EXPECT_EQ(set.status, 200);
    EXPECT_EQ(set.body, "null");
  }
  {
    auto program = HeadlessProgram::start(data.string(), env, &why);
    ASSERT_TRUE(program) << why;
    EXPECT_EQ(program->call("ai_has_key").body, "true");
    auto gen = program->call(
        "ai_generate", R"({"request":{"model":"claude-haiku-5-5","system":"s","prompt":"p"}})");
    EXPECT_EQ(gen.status, 200) << gen.body;
    EXPECT_EQ(gen.body, R"({"text":"ok","model":"claude-haiku-5-5","inputTokens":0,"outputTokens":0})");
    ASSERT_EQ(provider.request_count(), 1u);
    EXPECT_EQ(provider.requests()[0].header("x-api-key"), "sk-ant-api03-program-test-key");
    EXPECT_EQ(program->call("ai_clear_key").body, "null");
    EXPECT_EQ(program->call("ai_has_key").body, "false");
  }
  std::filesystem::remove_all(data.parent_path());
}

}  // namespace
}  // namespace quillbee
