// The secret store against a real gnome-keyring on a private session bus.
#include "secrets/secret_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/env.h"
#include "platform/keyring.h"
#include "../support/services/session_bus.h"

namespace quillbee::secrets {
namespace {

constexpr ItemName kItem{"Quillbee Test Item", "tester"};

TEST(SecretStore, ValidNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"Quillbee Google", true}, {"", false},        {"a\"b", false},
               {"a\nb", false},           {"a\\b", false},    {"Quillbee – Claude API", true}};
  for (const auto& c : cases) EXPECT_EQ(is_valid_keychain_name(c.name), c.valid) << c.name;
}

TEST(SecretStore, RoundTripsExactValues) {
  QB_START_KEYRING_OR_SKIP(keyring);
  for (std::string secret : {"plain-ascii-value", "héllo wörld ✓ ’quoted’", "has \"inner\" quote",
                             "trailing space ", " two\nlines"}) {
    ASSERT_TRUE(keychain_save(kItem, secret).ok()) << secret;
    auto back = keychain_find(kItem);
    ASSERT_TRUE(back.has_value()) << secret;
    EXPECT_EQ(*back, secret);
  }
}

TEST(SecretStore, MissingItemIsNoneAndDeletesCleanly) {
  QB_START_KEYRING_OR_SKIP(keyring);
  EXPECT_FALSE(keychain_find(kItem).has_value());
  EXPECT_TRUE(keychain_delete(kItem).ok());  // nothing there: still done
  ASSERT_TRUE(keychain_save(kItem, "first-value").ok());
  ASSERT_TRUE(keychain_save(kItem, "second-value").ok());
  EXPECT_EQ(keychain_find(kItem).value_or(""), "second-value");
  ASSERT_TRUE(keychain_delete(kItem).ok());
  EXPECT_FALSE(keychain_find(kItem).has_value());
}

TEST(SecretStore, ItemsAreSeparatedByServiceAndAccount) {
  QB_START_KEYRING_OR_SKIP(keyring);
  ASSERT_TRUE(keychain_save(kClaudeKeyItem, "claude").ok());
  ASSERT_TRUE(keychain_save(kSpotifyItem, "spotify").ok());
  ASSERT_TRUE(keychain_save(kGoogleItem, "google").ok());
  ASSERT_TRUE(keychain_delete(kSpotifyItem).ok());
  EXPECT_EQ(keychain_find(kClaudeKeyItem).value_or(""), "claude");
  EXPECT_FALSE(keychain_find(kSpotifyItem).has_value());
  EXPECT_EQ(keychain_find(kGoogleItem).value_or(""), "google");
}

TEST(SecretStore, InvalidNameIsRefusedBeforeTheKeyring) {
  platform::SecretToolOptions o;
  o.tool = "/nonexistent/secret-tool";
  platform::env().keyring = platform::make_secret_tool_keyring(o);
  Status s = keychain_save(ItemName{"bad\"name", "x"}, "value");
  platform::env().keyring = nullptr;
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "Invalid keyring item name");
}

// A keyring that cannot be reached is a failure for delete and save, and
// simply no secret for find: clear's exit status alone cannot tell.
TEST(SecretStore, UnreachableKeyringIsReportedNotSwallowed) {
  if (::access("/usr/bin/secret-tool", X_OK) != 0) GTEST_SKIP() << "secret-tool is not installed";
  platform::SecretToolOptions o;
  o.bus_address = "unix:path=/nonexistent/quillbee-bus";
  platform::env().keyring = platform::make_secret_tool_keyring(o);
  Status deleted = keychain_delete(kItem);
  Status saved = keychain_save(kItem, "value");
  auto found = keychain_find(kItem);
  platform::env().keyring = nullptr;
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error().rfind("Keyring unavailable: ", 0), 0u) << deleted.error();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), deleted.error());
  EXPECT_FALSE(found.has_value());
}

TEST(SecretStore, ToolThatCannotStartOrRefuses) {
  platform::SecretToolOptions o;
  o.tool = "/nonexistent/secret-tool";
  platform::env().keyring = platform::make_secret_tool_keyring(o);
  Status missing = keychain_save(kItem, "value");
  o.tool = "/bin/false";  // exits 1 without a word: nothing to clear, then a refused store
  platform::env().keyring = platform::make_secret_tool_keyring(o);
  Status refused = keychain_save(kItem, "value");
  platform::env().keyring = nullptr;
  EXPECT_EQ(missing.error(), "Keyring unavailable: No such file or directory");
  EXPECT_EQ(refused.error(), "Could not save to the keyring");
}

// A tool that ends without reading its input has given its answer: the write
// that finds the pipe closed must not become the failure. A secret larger than
// the pipe's buffer makes that write fail every time, however fast the machine.
TEST(SecretStore, ToolThatExitsBeforeReadingIsARefusal) {
  platform::SecretToolOptions o;
  o.tool = "/bin/false";
  platform::env().keyring = platform::make_secret_tool_keyring(o);
  const std::string secret(1 << 20, 's');
  Status refused = keychain_save(kItem, secret);
  platform::env().keyring = nullptr;
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Could not save to the keyring");
}

// The secret goes to the tool on standard input only, byte for byte, and
// never appears among its arguments.
TEST(SecretStore, SecretTravelsOnStandardInputOnly) {
  char tmpl[] = "/tmp/qb-tool-XXXXXX";
  std::filesystem::path dir = ::mkdtemp(tmpl);
  std::filesystem::path tool = dir / "secret-tool";
  {
    std::ofstream f(tool);
    f << "#!/bin/sh\n"
         "d='" << dir.string() << "'\n"
         "printf '%s\\n' \"$*\" >> \"$d/args\"\n"
         "case \"$1\" in\n"
         "  store) cat > \"$d/secret\" ;;\n"
         "  lookup) [ -f \"$d/secret\" ] && cat \"$d/secret\" || exit 1 ;;\n"
         "  clear) rm -f \"$d/secret\" ;;\n"
         "esac\n";
  }
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  platform::SecretToolOptions o;
  o.tool = tool.string();
  platform::env().keyring = platform::make_secret_tool_keyring(o);
  const std::string secret = "sk-ant-TOP-SECRET-ü";
  Status s = keychain_save(kClaudeKeyItem, secret);
  platform::env().keyring = nullptr;
  ASSERT_TRUE(s.ok()) << s.error();
  std::ifstream stored(dir / "secret", std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, secret);  // no trailing newline
  std::ifstream args(dir / "args");
  std::stringstream all;
  all << args.rdbuf();
  EXPECT_EQ(all.str().find("TOP-SECRET"), std::string::npos);
  EXPECT_NE(all.str().find("store --label=Quillbee Claude API key service Quillbee Claude API key "
                           "account anthropic"),
            std::string::npos)
      << all.str();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillbee::secrets
