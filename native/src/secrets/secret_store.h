// The one place that reads, writes and deletes the connected services' long-
// lived secrets (the Claude API key, the Spotify refresh token, the Google
// credential). They live in the desktop keyring only. Every operation blocks
// on a child process: callers run them on the runtime's blocking pool.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quillbee::secrets {

struct ItemName {
  const char* service;
  const char* account;
};

inline constexpr ItemName kClaudeKeyItem{"Quillbee Claude API key", "anthropic"};
inline constexpr ItemName kSpotifyItem{"Quillbee Spotify", "refresh_token"};
inline constexpr ItemName kGoogleItem{"Quillbee Google", "account"};

inline constexpr const char* kInvalidItemName = "Invalid keyring item name";

// Non-empty, and free of the double quote, line feed and backslash.
bool is_valid_keychain_name(std::string_view name);

// The secret, or nothing: an absent item, one that cannot be read, an empty
// value and a value that is not UTF-8 text are all no secret.
std::optional<std::string> keychain_find(const ItemName& item);

// Replaces the item with this secret and checks that it reads back unchanged.
Status keychain_save(const ItemName& item, std::string_view secret);

// Removes the item; an item that does not exist counts as deleted.
Status keychain_delete(const ItemName& item);

}  // namespace quillbee::secrets
