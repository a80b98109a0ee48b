// The hosted account's session (its access and refresh token, as the
// interface's backend client keeps it) for one data folder. It lives in the
// keyring, never in the page's own storage: the headless shell's page origin
// is a loopback port that another program may serve once the shell has
// stopped, and the browser would hand that program whatever the origin kept.
//
// The item is found by the data folder's path, so two data folders (the
// window on one, a headless shell on another) never share a session. When the
// keyring cannot take the session it is kept in this process's memory
// instead, until the program ends. Every operation may block on the keyring
// tool: callers run them on the runtime's blocking pool.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quillbee::secrets {

inline constexpr const char* kAccountSessionService = "Quillbee account session";

enum class SessionKept { keyring, memory };

// The session saved for this data folder, or nothing.
std::optional<std::string> load_account_session(const std::filesystem::path& data_dir);

// Saves the session; answers where it is kept.
SessionKept save_account_session(const std::filesystem::path& data_dir, std::string_view session);

// Removes the session. A keyring that could not be reached is reported, but
// even then this process answers no session for the folder any more.
Status clear_account_session(const std::filesystem::path& data_dir);

}  // namespace quillbee::secrets
