// The hosted account's secrets for one data folder: its session (the access
// and refresh token, as the interface's backend client keeps it) and the
// revocations owed, the refresh tokens of sessions that a sign-out could not
// end on the server. They live in the keyring, never in the page's own
// storage: the headless shell's page origin is a loopback port that another
// program may serve once the shell has stopped, and the browser would hand
// that program whatever the origin kept.
//
// Each item is found by the data folder's path, so two data folders (the
// window on one, a headless shell on another) never share one. When the
// keyring cannot take an item it is kept in this process's memory instead,
// until the program ends. Every operation may block on the keyring tool:
// callers run them on the runtime's blocking pool. The values are opaque text
// here, and secrets: nothing logs them.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quillbee::secrets {

inline constexpr const char* kAccountSessionService = "Quillbee account session";
inline constexpr const char* kRevocationsOwedService = "Quillbee account revocations owed";

enum class AccountItem { session, revocations_owed };

enum class SessionKept { keyring, memory };

// The item saved for this data folder, or nothing.
std::optional<std::string> load_account_session(const std::filesystem::path& data_dir,
                                                AccountItem item = AccountItem::session);

// Saves the item; answers where it is kept.
SessionKept save_account_session(const std::filesystem::path& data_dir, std::string_view value,
                                 AccountItem item = AccountItem::session);

// Removes the item. A keyring that could not be reached is reported, but
// even then this process answers nothing for the folder's item any more.
Status clear_account_session(const std::filesystem::path& data_dir,
                             AccountItem item = AccountItem::session);

}  // namespace quillbee::secrets
