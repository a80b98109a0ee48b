// PKCE (S256) values and the percent-encoding used for every consent address
// and token request body.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/result.h"

namespace quillbee::oauth {

// n random bytes as base64url text without padding.
Result<std::string> random_urlsafe(size_t n);
// base64url(SHA-256(verifier)), without padding.
std::string pkce_challenge(std::string_view verifier);

// Unreserved bytes (letters, digits, "-", ".", "_", "~") stay; every other
// byte becomes %XX in upper case; a space is "%20", never "+".
std::string encode_component(std::string_view text);
// name=value pairs joined with "&", in the order given.
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace quillbee::oauth
