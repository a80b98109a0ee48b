#include "shell/scripts_ahead.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/assets.h"
#include "shell/page_assets.h"

namespace quillbee::shell {
namespace {

// Every embedded script, each unpacked as a request alone would.
std::vector<std::pair<std::string, std::string>> scripts_unpacked_at_request() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const EmbeddedAsset& asset : embedded_assets()) {
    if (!asset.path.starts_with("/assets/") || !asset.path.ends_with(".js")) continue;
    auto body = decompress_asset(asset);
    if (body) out.emplace_back(std::string(asset.path), std::move(*body));
  }
  return out;
}

TEST(ScriptsAhead, EachScriptIsServedWithTheSameBytesWhetherAskedBeforeOrAfterItsCopyIsReady) {
  const auto expected = scripts_unpacked_at_request();
  // A build that embeds the one-page stand-in instead of the interface has no scripts to unpack.
  if (expected.size() < 2) GTEST_SKIP() << "this build embeds no interface scripts";
  // One script is asked for before the thread has started: it is unpacked at the request, and the
  // thread keeps no copy of it afterwards.
  const auto& [early_path, early_body] = expected.front();
  auto early = find_page_asset(early_path);
  ASSERT_TRUE(early);
  EXPECT_EQ(early->body, early_body);

  { const ScriptsAhead ahead; }  // unpacks everything, then waits for its thread

  EXPECT_FALSE(take_unpacked_script(early_path)) << "a copy was kept of a script already served";
  for (std::size_t i = 1; i < expected.size(); ++i) {
    const auto& [path, body] = expected[i];
    auto served = find_page_asset(path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(served->body, body) << path;
    // The copy is handed over once; the next request unpacks again.
    EXPECT_FALSE(take_unpacked_script(path)) << path;
    auto again = find_page_asset(path);
    ASSERT_TRUE(again) << path;
    EXPECT_EQ(again->body, body) << path;
  }
}

TEST(ScriptsAhead, KeepsOnlyScripts) {
  EXPECT_FALSE(take_unpacked_script("/app.html"));
  EXPECT_FALSE(take_unpacked_script("/assets/app.css"));
  EXPECT_FALSE(take_unpacked_script("/assets/sqlite3.wasm"));
}

}  // namespace
}  // namespace quillbee::shell
