/*
 * Tests how long an access token is kept and when the cache hands it out.
 */
#include "oauth/token_cache.h"

#include <gtest/gtest.h>

namespace quillbee::oauth {
namespace {

TEST(TokenCache, Lifetimes) {
  // A minute is taken off the stated lifetime: 3599 gives 3539, and 30 gives 0 rather than a
  // negative value. A missing, negative, fractional or text value counts as 3600, hence 3540. A
  // huge one is capped at ten years.
  struct Case {
    const char* reply;
    long long seconds;
  } cases[] = {
      {R"({"expires_in":3599})", 3539},  {R"({"expires_in":3600})", 3540},
      {R"({"expires_in":30})", 0},       {R"({"expires_in":60})", 0},
      {R"({})", 3540},                   {R"({"expires_in":-5})", 3540},
      {R"({"expires_in":3600.5})", 3540}, {R"({"expires_in":"3600"})", 3540},
      {R"({"expires_in":18446744073709551615})", 10LL * 365 * 24 * 3600},
  };
  for (const auto& c : cases) EXPECT_EQ(token_lifetime(Json::parse(c.reply)).count(), c.seconds) << c.reply;
}

TEST(TokenCache, ReuseExpiryAndClear) {
  AccessTokenCache cache;
  EXPECT_FALSE(cache.valid_token());
  cache.store("t1", std::chrono::seconds(3540));
  EXPECT_EQ(cache.valid_token().value_or(""), "t1");
  // Storing replaces the earlier token, so t1 must not come back although its time has not run
  // out.
  cache.store("t2", std::chrono::seconds(0));  // never valid
  EXPECT_FALSE(cache.valid_token());
  cache.store("t3", std::chrono::seconds::max());  // clamped, no overflow
  EXPECT_EQ(cache.valid_token().value_or(""), "t3");
  cache.clear();
  EXPECT_FALSE(cache.valid_token());
}

}  // namespace
}  // namespace quillbee::oauth
