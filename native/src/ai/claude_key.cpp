#include "ai/claude_key.h"

#include "lib/utf8.h"
#include "secrets/secret_store.h"

namespace quillbee::ai {

std::optional<std::string> load_claude_key() { return secrets::keychain_find(secrets::kClaudeKeyItem); }

bool has_claude_key() { return load_claude_key().has_value(); }

Status save_claude_key(const std::string& key) {
  std::string trimmed(trim_unicode_whitespace(utf8_lossy(key)));
  if (trimmed.size() < 20 || trimmed.rfind(kKeyPrefix, 0) != 0) return fail(kNotAKey);
  // The key travels as a request header: a control character in it could
  // never be a real key and would corrupt the request.
  for (unsigned char c : trimmed)
    if (c < 0x20 || c == 0x7f) return fail(kNotAKey);
  return secrets::keychain_save(secrets::kClaudeKeyItem, trimmed);
}

Status forget_claude_key() { return secrets::keychain_delete(secrets::kClaudeKeyItem); }

}  // namespace quillbee::ai
