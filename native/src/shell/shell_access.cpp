/*
 * Trades a one-time code for a session secret and checks credentials against the secrets held in
 * memory. issue_code sets the waiting code, exchange spends it and adds a session, and authorises
 * accepts that session or the script token. Sessions are only added here, so each one lasts as
 * long as the object.
 */
#include "shell/shell_access.h"

#include <cstdlib>

#include "net/crypto.h"

namespace quillbee::shell {

bool constant_time_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string random_hex_secret() {
  auto bytes = net::random_bytes(32);
  // Without the system's random source nothing here could be kept secret.
  if (!bytes) std::abort();
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : *bytes) {
    // High half first: the byte 0xa7 becomes "a7", so 32 bytes make 64 characters.
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

ShellAccess::ShellAccess(std::string script_token, std::function<std::string()> random_secret)
    : script_token_(std::move(script_token)), random_secret_(std::move(random_secret)) {}

const std::string& ShellAccess::issue_code() {
  waiting_code_ = random_secret_();
  return waiting_code_;
}

std::optional<std::string> ShellAccess::exchange(const std::string& code) {
  // Without the empty check, an empty text would match once the code is spent.
  if (waiting_code_.empty() || !constant_time_equal(code, waiting_code_)) return std::nullopt;
  waiting_code_.clear();
  sessions_.push_back(random_secret_());
  return sessions_.back();
}

bool ShellAccess::authorises(const std::string& credential) const {
  if (credential.empty()) return false;
  bool found = !script_token_.empty() && constant_time_equal(credential, script_token_);
  // Every session is compared, so the time taken does not tell which one matched.
  for (const auto& session : sessions_) found |= constant_time_equal(credential, session);
  return found;
}

}  // namespace quillbee::shell
