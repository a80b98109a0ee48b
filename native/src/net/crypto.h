// The few cryptographic pieces the connected services need: SHA-256 for the
// PKCE challenge, base64 in both alphabets, and random bytes for the PKCE
// verifier and the sign-in state.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quillbee::net {

// The 32 raw bytes of the digest.
std::string sha256(std::string_view data);
// RFC 4648 standard alphabet ("+", "/"), padded with "=".
std::string base64(std::string_view data);
// RFC 4648 URL- and file-name-safe alphabet ("-", "_"), never padded.
std::string base64url(std::string_view data);
// n bytes from the system's cryptographic random source.
Result<std::string> random_bytes(size_t n);
// n random bytes as base64url text.
Result<std::string> random_urlsafe(size_t n);

}  // namespace quillbee::net
