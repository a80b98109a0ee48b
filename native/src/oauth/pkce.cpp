/*
 * Supplies the random values and challenge for a sign-in, and percent-encodes text for addresses
 * and form bodies.
 */
#include "oauth/pkce.h"

#include "net/crypto.h"

namespace quillbee::oauth {

Result<std::string> random_urlsafe(size_t n) { return net::random_urlsafe(n); }

std::string pkce_challenge(std::string_view verifier) {
  return net::base64url(net::sha256(verifier));
}

std::string encode_component(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // The high and low four bits each pick one digit: "é" in UTF-8 is C3 A9 and becomes
      // "%C3%A9".
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += '&';
    // Both sides are encoded before joining, so "b&c" becomes "b%26c" and cannot split the pair.
    out += encode_component(name) + "=" + encode_component(value);
  }
  return out;
}

}  // namespace quillbee::oauth
