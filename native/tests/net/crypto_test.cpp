/*
 * Checks the hashing, encoding and random text helpers against known values. Random output cannot
 * be compared with a fixed text, so its length, alphabet and change from call to call are tested
 * instead.
 */
#include "net/crypto.h"

#include <gtest/gtest.h>

namespace quillbee::net {
namespace {

// The loop variable is unsigned because a negative char would index before the digit table.
std::string hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

TEST(Crypto, Sha256OfKnownTexts) {
  EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The last input is chosen for its six-bit groups 62, 63, 62, 63, the two values on which the
// alphabets differ. The URL form also drops the "=" padding.
TEST(Crypto, Base64BothAlphabets) {
  struct Case {
    std::string in, standard, url;
  } cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"\xfb\xff\xbf", "+/+/", "-_-_"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64(c.in), c.standard) << c.in;
    EXPECT_EQ(base64url(c.in), c.url) << c.in;
  }
}

TEST(Crypto, RandomUrlsafeLengthsAndAlphabet) {
  auto verifier = random_urlsafe(48);
  auto state = random_urlsafe(16);
  ASSERT_TRUE(verifier.ok());
  ASSERT_TRUE(state.ok());
  // Base64 holds six bits a character: 48 bytes give 64 characters, and 16 bytes give 22 without
  // padding.
  EXPECT_EQ(verifier->size(), 64u);
  EXPECT_EQ(state->size(), 22u);
  for (char c : *verifier + *state)
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
  EXPECT_NE(*random_urlsafe(16), *state);
}

}  // namespace
}  // namespace quillbee::net
