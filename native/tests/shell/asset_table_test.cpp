#include "shell/assets.h"

#include "shell/page_assets.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillbee::shell {
namespace {

// Brotli of the text below, made once with an independent encoder.
constexpr std::string_view kFixtureText = "Quillbee keeps the semester calm. Quillbee keeps the semester calm.\n";
const std::vector<unsigned char> kFixtureStream = {
    0x1b, 0x43, 0x00, 0xf8, 0x8d, 0x94, 0xab, 0xed, 0x68, 0x11, 0x05, 0xe5, 0xb6, 0xbe, 0x92, 0x3e,
    0x24, 0x63, 0x57, 0x39, 0x50, 0xdc, 0x40, 0xdc, 0x2c, 0x45, 0xca, 0x8a, 0x18, 0x86, 0xfe, 0x76,
    0x1f, 0xa0, 0x03, 0x37, 0x55, 0x0b, 0x25, 0x41, 0x16, 0x4f, 0xb3, 0x7b, 0x34, 0x31};

EmbeddedAsset asset_over(const std::vector<unsigned char>& bytes) {
  return EmbeddedAsset{"/fixture.txt", "text/plain", bytes.data(), bytes.size()};
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool is_script_path(std::string_view path) { return ends_with(path, ".js") || ends_with(path, ".mjs"); }

// Directive name -> its sources, as one text.
std::map<std::string, std::string> directives(const std::string& policy) {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find("; ", start);
    if (end == std::string::npos) end = policy.size();
    const std::string part = policy.substr(start, end - start);
    const std::size_t space = part.find(' ');
    EXPECT_NE(space, std::string::npos) << "directive without sources: " << part;
    EXPECT_EQ(out.count(part.substr(0, space)), 0U) << "directive twice: " << part;
    if (space != std::string::npos) out[part.substr(0, space)] = part.substr(space + 1);
    start = end + 2;
  }
  return out;
}

TEST(AssetTable, IsSortedByPathWithEachPathOnce) {
  const auto assets = embedded_assets();
  ASSERT_FALSE(assets.empty());
  for (std::size_t i = 1; i < assets.size(); ++i) {
    EXPECT_LT(assets[i - 1].path, assets[i].path) << "at " << i;
  }
  for (const auto& asset : assets) {
    EXPECT_EQ(asset.path.substr(0, 1), "/") << asset.path;
    EXPECT_FALSE(asset.mime.empty()) << asset.path;
    EXPECT_GT(asset.size, 0U) << asset.path;
  }
}

TEST(AssetTable, FindsEveryEntryByItsExactPath) {
  for (const auto& asset : embedded_assets()) {
    EXPECT_EQ(find_asset(asset.path), &asset) << asset.path;
  }
}

TEST(AssetTable, FindsNothingForPathsNotInTheTable) {
  for (const std::string_view path : {"", "/", "app.html", "/app.htm", "/app.html/", "/APP.HTML", "/app.html?x=1",
                                      "/assets", "/assets/", "/../app.html", "~", "\xff"}) {
    EXPECT_EQ(find_asset(path), nullptr) << path;
  }
}

TEST(AssetTable, CarriesTheApplicationPage) {
  const EmbeddedAsset* page = find_asset("/app.html");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->mime, "text/html; charset=utf-8");
  const auto body = decompress_asset(*page);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->rfind("<!doctype html>", 0), 0U);
  EXPECT_NE(body->find("<div id=\"root\">"), std::string::npos);
}

TEST(AssetTable, EveryEntryDecompresses) {
  for (const auto& asset : embedded_assets()) {
    EXPECT_TRUE(decompress_asset(asset).has_value()) << asset.path;
  }
}

TEST(Decompress, RoundTripsAKnownStream) {
  const auto body = decompress_asset(asset_over(kFixtureStream));
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(*body, kFixtureText);
}

TEST(Decompress, ProducesBodiesLargerThanOneChunk) {
  // Brotli of 200,000 'a' bytes: far more output than one read of the decoder.
  const std::vector<unsigned char> stream = {0x5b, 0x3f, 0x0d, 0x83, 0x5f, 0x22, 0x2c,
                                             0x1e, 0x0b, 0x04, 0xf2, 0x09, 0x06, 0x00};
  const auto body = decompress_asset(asset_over(stream));
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->size(), 200000U);
  EXPECT_EQ(body->find_first_not_of('a'), std::string::npos);
}

TEST(Decompress, RefusesBytesThatAreNotOneCompleteStream) {
  std::vector<unsigned char> truncated(kFixtureStream.begin(), kFixtureStream.end() - 1);
  std::vector<unsigned char> trailing = kFixtureStream;
  trailing.push_back(0x00);
  const std::vector<unsigned char> garbage = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  const std::vector<unsigned char> empty;
  const std::vector<std::pair<std::string, std::vector<unsigned char>>> cases = {
      {"truncated", truncated}, {"trailing bytes", trailing}, {"garbage", garbage}, {"empty", empty}};
  for (const auto& [name, bytes] : cases) {
    EXPECT_FALSE(decompress_asset(asset_over(bytes)).has_value()) << name;
  }
}

TEST(ScriptHashes, OnePerScriptInTheHashSourceForm) {
  std::size_t scripts = 0;
  for (const auto& asset : embedded_assets()) scripts += is_script_path(asset.path) ? 1 : 0;
  const auto hashes = script_hashes();
  EXPECT_EQ(hashes.size(), scripts);
  for (const auto hash : hashes) {
    // 'sha256-' + 44 base64 characters (32 bytes) + "'"
    EXPECT_EQ(hash.size(), 8U + 44U + 1U) << hash;
    EXPECT_EQ(hash.substr(0, 8), "'sha256-") << hash;
    EXPECT_TRUE(ends_with(hash, "='")) << hash;
  }
}

TEST(ContentSecurityPolicy, HasEveryDirectiveWithItsSources) {
  const std::string policy = content_security_policy();
  const auto parts = directives(policy);

  std::string scripts = "'self'";
  for (const auto hash : script_hashes()) scripts += " " + std::string(hash);

  const std::map<std::string, std::string> expected = {
      {"default-src", "'self'"},
      {"script-src", scripts},
      {"img-src", "'self' quillbee-file: data: blob: https://*.scdn.co https://*.spotifycdn.com"},
      {"frame-src", "quillbee-file:"},
      {"object-src", "'none'"},
      {"style-src", "'self' 'unsafe-inline'"},
      {"font-src", "'self' data:"},
      // Nothing the page does not use: no form goes anywhere, no base address, no framing.
      {"form-action", "'none'"},
      {"base-uri", "'none'"},
      {"frame-ancestors", "'none'"},
  };
  for (const auto& [name, sources] : expected) {
    EXPECT_EQ(parts.count(name) ? parts.at(name) : "(missing)", sources) << name;
  }
  ASSERT_TRUE(parts.count("connect-src"));
  const std::string connect = parts.at("connect-src");
  EXPECT_EQ(connect.rfind("'self' ipc: ", 0), 0U) << connect;
  EXPECT_TRUE(ends_with(connect, " https://api.spotify.com https://www.googleapis.com")) << connect;
  EXPECT_EQ(parts.size(), expected.size() + 1);
}

TEST(ContentSecurityPolicy, UsesTheGivenSourcesAndDropsBrokenOnes) {
  PolicySources sources;
  sources.preview = {"http://127.0.0.1:4100/preview/", "", "x; script-src *"};
  sources.command = {"'self'"};
  sources.backend = "https://project.backend.test";
  const auto parts = directives(content_security_policy(sources));
  EXPECT_EQ(parts.at("frame-src"), "http://127.0.0.1:4100/preview/");
  EXPECT_EQ(parts.at("img-src").rfind("'self' http://127.0.0.1:4100/preview/ data: blob: ", 0), 0U);
  EXPECT_EQ(parts.at("connect-src"),
            "'self' 'self' https://project.backend.test https://api.spotify.com https://www.googleapis.com");
  EXPECT_NE(parts.at("script-src").find("'self'"), std::string::npos);

  sources.preview.clear();
  EXPECT_EQ(directives(content_security_policy(sources)).at("frame-src"), "'none'");
}

TEST(ContentSecurityPolicy, AddsAGoogleStandInOnlyWhenOneIsConfigured) {
  PolicySources sources;
  const auto connect = [&] { return directives(content_security_policy(sources)).at("connect-src"); };
  EXPECT_TRUE(ends_with(connect(), " https://api.spotify.com https://www.googleapis.com")) << connect();
  sources.google = "http://127.0.0.1:4010";
  EXPECT_TRUE(ends_with(connect(), " https://www.googleapis.com http://127.0.0.1:4010")) << connect();
  sources.google = "http://127.0.0.1:4010; script-src *";
  EXPECT_TRUE(ends_with(connect(), " https://www.googleapis.com")) << connect();
}

TEST(ContentSecurityPolicy, TakesTheGoogleStandInsOriginFromTheEnvironment) {
  const std::pair<const char*, std::string> cases[] = {
      {"http://127.0.0.1:4010/calendar/v3", "http://127.0.0.1:4010"},
      {"https://calendar.example.test/calendar/v3?x=1", "https://calendar.example.test"},
      {"http://calendar.example.test/calendar/v3", ""},  // plain http only on the loopback
      {"javascript:alert(1)", ""},
      {"", ""},
  };
  for (const auto& [value, origin] : cases) {
    ::setenv("QUILLBEE_GOOGLE_API_BASE", value, 1);
    EXPECT_EQ(default_policy_sources().google, origin) << value;
  }
  ::unsetenv("QUILLBEE_GOOGLE_API_BASE");
  EXPECT_EQ(default_policy_sources().google, "");
}

// Built files carry a hash of their bytes in their names, so the page may keep them; the pages and
// the site files keep their names across builds and are asked for again.
TEST(AssetCacheControl, KeepsOnlyTheHashNamedBuiltFiles) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"/assets/screens-CBwwkkEo.js", "max-age=31536000, immutable"},
      {"/assets/app-B23ohI7P.css", "max-age=31536000, immutable"},
      {"/", "no-cache"},
      {"/app.html", "no-cache"},
      {"/start-frame.js", "no-cache"},
      {"/manifest.webmanifest", "no-cache"},
      {"/assetsx/a.js", "no-cache"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(asset_cache_control(path), expected) << path;
}

}  // namespace
}  // namespace quillbee::shell
