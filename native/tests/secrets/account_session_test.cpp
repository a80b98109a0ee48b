// The account session's commands: one keyring item per data folder, kept in
// memory only when the keyring cannot take it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/env.h"
#include "platform/keyring.h"
#include "secrets/account_session.h"
#include "../support/services/command_harness.h"
#include "../support/services/session_bus.h"

namespace quillbee::secrets {
namespace {

using testing::CommandHarness;
using testing::MemoryKeyringScope;

// The tests compare this text as a whole, so it has to come back from the keyring and from a load
// exactly as it was saved.
constexpr const char* kSession =
    R"({"access_token":"eyJ.access","refresh_token":"refresh-1","user":{"id":"u1"}})";

// The session goes in as a JSON string, not as a nested object, so dump() escapes the quotes
// inside it.
std::string save_body(const std::string& session) {
  return Json{{"session", session}}.dump();
}

TEST(AccountSession, IsKeptInTheKeyringUnderItsDataFolder) {
  MemoryKeyringScope keyring;
  CommandHarness harness;
  const std::string folder = harness.paths().data_dir.string();

  // Nothing saved is answered with a JSON null and still counts as a normal answer, not as an
  // error.
  EXPECT_EQ(harness.call("account_session_load").body, "null");
  auto saved = harness.call("account_session_save", save_body(kSession));
  ASSERT_TRUE(saved.ok) << saved.body;
  EXPECT_EQ(saved.body, R"({"kept":"keyring"})");
  EXPECT_EQ(keyring.keyring().get(kAccountSessionService, folder).value_or(""), kSession);
  // The answer is a JSON string holding the session text, so it is compared with Json(kSession)
  // and not with the object that text describes.
  EXPECT_EQ(harness.call("account_session_load").json(), Json(kSession));

  auto cleared = harness.call("account_session_clear");
  ASSERT_TRUE(cleared.ok) << cleared.body;
  EXPECT_FALSE(keyring.keyring().get(kAccountSessionService, folder).has_value());
  EXPECT_EQ(harness.call("account_session_load").body, "null");
}

// Both harnesses use the same keyring and differ in their data folder, which is the key of the
// item. Saving and clearing in the second must leave the first one's session as it was.
TEST(AccountSession, TwoDataFoldersDoNotShareOne) {
  MemoryKeyringScope keyring;
  CommandHarness first;
  CommandHarness second;
  ASSERT_TRUE(first.call("account_session_save", save_body(kSession)).ok);
  EXPECT_EQ(second.call("account_session_load").body, "null");
  ASSERT_TRUE(second.call("account_session_save", save_body("other")).ok);
  ASSERT_TRUE(second.call("account_session_clear").ok);
  EXPECT_EQ(first.call("account_session_load").json(), Json(kSession));
}

TEST(AccountSession, AKeyringThatRefusesKeepsItInMemoryUntilSignOut) {
  MemoryKeyringScope keyring;
  // Makes the keyring refuse stores. The save still succeeds, and "kept" tells the caller that the
  // session is held in memory only and not in the keyring.
  keyring.keyring().fail_stores("Could not save to the keyring");
  CommandHarness harness;
  auto saved = harness.call("account_session_save", save_body(kSession));
  ASSERT_TRUE(saved.ok) << saved.body;
  EXPECT_EQ(saved.body, R"({"kept":"memory"})");
  EXPECT_FALSE(keyring.keyring().get(kAccountSessionService, harness.paths().data_dir.string()));
  EXPECT_EQ(harness.call("account_session_load").json(), Json(kSession));
  ASSERT_TRUE(harness.call("account_session_clear").ok);
  EXPECT_EQ(harness.call("account_session_load").body, "null");
}

TEST(AccountSession, SaveWantsTheSessionText) {
  MemoryKeyringScope keyring;
  CommandHarness harness;
  // The body is valid JSON but has no "session" member, and the error has to name the missing
  // field.
  auto a = harness.call("account_session_save", "{}");
  EXPECT_FALSE(a.ok);
  EXPECT_NE(a.body.find("session"), std::string::npos) << a.body;
}

// A sign-out the server did not hear of leaves the refresh token it still has
// to revoke; that record is an item of its own, which the session's sign-out
// does not touch and which leaves nothing in the session's item.
TEST(AccountSession, RevocationsOwedAreAnItemOfTheirOwn) {
  MemoryKeyringScope keyring;
  CommandHarness harness;
  const std::string folder = harness.paths().data_dir.string();
  // The stored value is text again: owed is ["refresh-1"], and save_owed carries it as a string in
  // the same "session" field that a session uses. "item" alone decides which keyring service it
  // goes to.
  const std::string owed = Json::array({"refresh-1"}).dump();
  const std::string revocations = Json{{"item", "revocations-owed"}}.dump();
  const std::string save_owed = Json{{"item", "revocations-owed"}, {"session", owed}}.dump();

  ASSERT_TRUE(harness.call("account_session_save", save_body(kSession)).ok);
  // A saved session must not show up under the other item.
  EXPECT_EQ(harness.call("account_session_load", revocations).body, "null");
  auto saved = harness.call("account_session_save", save_owed);
  ASSERT_TRUE(saved.ok) << saved.body;
  EXPECT_EQ(saved.body, R"({"kept":"keyring"})");
  // Both items share the data folder as their key and are told apart by the service name, so
  // neither save overwrites the other.
  EXPECT_EQ(keyring.keyring().get(kRevocationsOwedService, folder).value_or(""), owed);
  EXPECT_EQ(keyring.keyring().get(kAccountSessionService, folder).value_or(""), kSession);

  // Without an "item", clear means the session, so the revocations have to be there still. They go
  // only when they are named, as below.
  ASSERT_TRUE(harness.call("account_session_clear").ok);
  EXPECT_EQ(harness.call("account_session_load").body, "null");
  EXPECT_EQ(harness.call("account_session_load", revocations).json(), Json(owed));

  ASSERT_TRUE(harness.call("account_session_clear", revocations).ok);
  EXPECT_FALSE(keyring.keyring().get(kRevocationsOwedService, folder).has_value());
  EXPECT_EQ(harness.call("account_session_load", revocations).body, "null");
}

TEST(AccountSession, RevocationsOwedAKeyringRefusesStayInMemory) {
  MemoryKeyringScope keyring;
  keyring.keyring().fail_stores("Could not save to the keyring");
  CommandHarness harness;
  const std::string owed = Json::array({"refresh-1"}).dump();
  auto saved = harness.call("account_session_save",
                            Json{{"item", "revocations-owed"}, {"session", owed}}.dump());
  ASSERT_TRUE(saved.ok) << saved.body;
  EXPECT_EQ(saved.body, R"({"kept":"memory"})");
  EXPECT_EQ(harness.call("account_session_load", Json{{"item", "revocations-owed"}}.dump()).json(),
            Json(owed));
  // The copy in memory is kept per item too: revocations held there must not be answered as a
  // session.
  EXPECT_EQ(harness.call("account_session_load").body, "null");
}

TEST(AccountSession, AnUnknownItemIsRefused) {
  MemoryKeyringScope keyring;
  CommandHarness harness;
  for (const char* command : {"account_session_load", "account_session_save", "account_session_clear"}) {
    // The body includes a session, so a save cannot be refused for lacking one; the refusal has to
    // come from the item and has to name it.
    auto a = harness.call(command, Json{{"item", "google"}, {"session", "x"}}.dump());
    EXPECT_FALSE(a.ok) << command;
    EXPECT_NE(a.body.find("item"), std::string::npos) << a.body;
  }
}

// A sign-out the keyring cannot hear of is reported, and still ends the
// session for this run: the item the keyring may hold is no longer answered.
TEST(AccountSession, ASignOutTheKeyringMissesStillEndsTheRun) {
  if (::access("/usr/bin/secret-tool", X_OK) != 0) GTEST_SKIP() << "secret-tool is not installed";
  QB_START_KEYRING_OR_SKIP(keyring);
  CommandHarness harness;
  ASSERT_EQ(harness.call("account_session_save", save_body(kSession)).body, R"({"kept":"keyring"})");
  // Keeps hold of the working keyring while one with an address where no bus listens takes its
  // place for the two calls below.
  auto reachable = platform::env().keyring;
  platform::SecretToolOptions gone;
  gone.bus_address = "unix:path=/nonexistent/quillbee-bus";
  platform::env().keyring = platform::make_secret_tool_keyring(gone);
  auto cleared = harness.call("account_session_clear");
  auto after = harness.call("account_session_load");
  // Put back before the checks, so the saves and loads further down reach the working keyring
  // again.
  platform::env().keyring = reachable;
  EXPECT_FALSE(cleared.ok);
  // rfind with position 0 matches only at the start, so this tests for a prefix; the rest of the
  // message may vary.
  EXPECT_EQ(cleared.body.rfind("Keyring unavailable: ", 0), 0u) << cleared.body;
  // The failed clear left the item in the keyring, yet the load answers null, so a failed sign-out
  // does not bring the session back.
  EXPECT_EQ(after.body, "null");
  // the keyring still holds it; the next save replaces it and is answered again
  ASSERT_EQ(harness.call("account_session_save", save_body("next")).body, R"({"kept":"keyring"})");
  EXPECT_EQ(harness.call("account_session_load").json(), Json("next"));
  ASSERT_TRUE(harness.call("account_session_clear").ok);
}

}  // namespace
}  // namespace quillbee::secrets
