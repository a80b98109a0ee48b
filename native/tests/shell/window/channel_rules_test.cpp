// Who may use the window's command channel, and what its answers look like.
#include "shell/window/channel_rules.h"

#include <gtest/gtest.h>

namespace quillbee::shell::window {
namespace {

// Checks the three pure steps around a command call: judging the caller's origin, taking the
// command name from the path, and turning the result into a status, type and body. A fourth step
// goes the other way and wraps an event for the page in a line of script. No window is needed, as
// each function is given plain values and its return value is compared. The origin must match
// exactly: a trailing slash, a longer host or capital letters are enough to refuse it.
TEST(ChannelRules, OnlyTheAppOriginMayCall) {
  struct Case {
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      {"quillbee://localhost", true},
      {nullptr, false},
      {"", false},
      {"null", false},  // sandboxed frames
      {"quillbee-file://localhost", false},  // a stored material shown in a frame
      {"quillbee://localhost/", false},
      {"quillbee://localhost.evil", false},
      {"QUILLBEE://localhost", false},
      {"http://127.0.0.1:1420", false},
      {"https://example.com", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_app_origin(c.origin), c.allowed) << (c.origin ? c.origin : "(none)");
}

// One leading slash and a single segment are required; "/a/b" yields no name rather than "a" or
// "b".
TEST(ChannelRules, CommandNameIsTheWholePath) {
  EXPECT_EQ(command_from_path("/app_info"), "app_info");
  EXPECT_EQ(command_from_path("/"), "");
  EXPECT_EQ(command_from_path(""), "");
  EXPECT_EQ(command_from_path("/a/b"), "");
  EXPECT_EQ(command_from_path("app_info"), "");
}

TEST(ChannelRules, AnswersCarryTheReplyOrTheFailureText) {
  auto json = command_answer(Reply::json(Json{{"version", "1.4.0"}}));
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.content_type, "application/json");
  EXPECT_EQ(json.body, R"({"version":"1.4.0"})");

  // The length is given because the first byte is zero, and a string built from the bare literal
  // would end there.
  auto bytes = command_answer(Reply::bytes(std::string("\0\x01\xff", 3)));
  EXPECT_EQ(bytes.status, 200);
  EXPECT_EQ(bytes.content_type, "application/octet-stream");
  EXPECT_EQ(bytes.body, std::string("\0\x01\xff", 3));

  auto failed = command_answer(CommandResult(fail("Your data isn’t available right now.")));
  EXPECT_EQ(failed.status, 400);
  EXPECT_EQ(failed.content_type, "application/json");
  EXPECT_EQ(Json::parse(failed.body), "Your data isn’t available right now.");
}

TEST(ChannelRules, EventScriptPassesThePayloadAsText) {
  // The part before && skips the call when the page has not set up its receiver. The payload
  // arrives as a string, so its own quotes are escaped.
  EXPECT_EQ(event_script("backup-status", R"({"lastError":null})"),
            R"(window.__quillbeeEmit&&window.__quillbeeEmit("backup-status","{\"lastError\":null}");)");
  // Quotes, line breaks, a closing tag and the JavaScript line separators stay inside the string.
  const std::string tricky = "{\"t\":\"a\\\"b</script>\n\u2028\"}";
  const std::string script = event_script("x", tricky);
  EXPECT_EQ(script.find('\n'), std::string::npos);
  EXPECT_EQ(script.find("\u2028"), std::string::npos);
  // Finds the second argument: the first comma followed by a quote comes after "x", and adding 1
  // lands on the opening quote. The last ");" ends the call, so the piece between is a whole
  // string literal that a JSON parser can read back.
  const auto open = script.find(",\"") + 1;
  const auto close = script.rfind(");");
  EXPECT_EQ(Json::parse(script.substr(open, close - open)), tricky);
}

}  // namespace
}  // namespace quillbee::shell::window
