/*
 * Checks the PKCE challenge and the percent-encoding of form fields against exact texts.
 */
#include "oauth/pkce.h"

#include <gtest/gtest.h>

namespace quillbee::oauth {
namespace {

TEST(Pkce, ChallengeOfKnownVerifier) {
  // The example pair of RFC 7636, appendix B.
  EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  auto verifier = random_urlsafe(48);
  ASSERT_TRUE(verifier.ok());
  EXPECT_EQ(verifier->size(), 64u);
  std::string challenge = pkce_challenge(*verifier);
  // A SHA-256 hash has 256 bits, which at six bits a character needs 43 characters without
  // padding.
  EXPECT_EQ(challenge.size(), 43u);
  EXPECT_EQ(challenge.find_first_of("+/="), std::string::npos);
}

TEST(Pkce, Encoding) {
  // Encoding goes byte by byte, so "ü" becomes two escapes, and a space becomes %20 rather than
  // "+".
  EXPECT_EQ(encode_component("a b/\xc3\xbc"), "a%20b%2F%C3%BC");
  EXPECT_EQ(encode_component("AZaz09-._~+&="), "AZaz09-._~%2B%26%3D");
  EXPECT_EQ(form_encode({{"grant_type", "authorization_code"}, {"code", "x y"}}),
            "grant_type=authorization_code&code=x%20y");
  EXPECT_EQ(form_encode({}), "");
}

}  // namespace
}  // namespace quillbee::oauth
