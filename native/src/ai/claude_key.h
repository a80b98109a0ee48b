// The Claude API key in the keyring. Each call blocks on the keyring tool;
// commands run them on the blocking pool. No key stays in memory.
#pragma once
#include <optional>
#include <string>

#include "lib/result.h"

namespace quillbee::ai {

inline constexpr const char* kKeyPrefix = "sk-ant-";
inline constexpr const char* kNotAKey =
    "That doesn’t look like a Claude API key (Claude API keys start with “sk-ant-”).";

std::optional<std::string> load_claude_key();
bool has_claude_key();
// Trims the key, checks its form and stores it.
Status save_claude_key(const std::string& key);
Status forget_claude_key();

}  // namespace quillbee::ai
