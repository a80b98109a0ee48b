#include "secrets/account_session.h"

#include <map>
#include <mutex>

#include "secrets/secret_store.h"

namespace quillbee::secrets {
namespace {

// What this process holds for a data folder beside the keyring.
struct HeldSession {
  // The session the keyring could not take.
  std::optional<std::string> value;
  // A sign-out the keyring did not hear of: the item it may still hold is
  // not this run's session any more.
  bool cleared = false;
};

std::mutex held_mutex;
std::map<std::string, HeldSession>& held() {
  static std::map<std::string, HeldSession> sessions;
  return sessions;
}

// The item's account attribute: the data folder as an absolute path, so a
// relative QUILLBEE_DATA_DIR names the same item from any working folder.
std::string folder_key(const std::filesystem::path& data_dir) {
  std::error_code ec;
  auto absolute = std::filesystem::weakly_canonical(data_dir, ec);
  return (ec ? std::filesystem::absolute(data_dir, ec) : absolute).lexically_normal().string();
}

}  // namespace

std::optional<std::string> load_account_session(const std::filesystem::path& data_dir) {
  const std::string folder = folder_key(data_dir);
  {
    std::lock_guard lock(held_mutex);
    auto found = held().find(folder);
    if (found != held().end()) {
      if (found->second.value) return found->second.value;
      if (found->second.cleared) return std::nullopt;
    }
  }
  return keychain_find(ItemName{kAccountSessionService, folder.c_str()});
}

SessionKept save_account_session(const std::filesystem::path& data_dir, std::string_view session) {
  const std::string folder = folder_key(data_dir);
  // A folder whose path the keyring cannot take as a name is refused by the
  // save like any other failure, and the session stays in memory.
  const bool saved = keychain_save(ItemName{kAccountSessionService, folder.c_str()}, session).ok();
  std::lock_guard lock(held_mutex);
  if (saved) {
    held().erase(folder);
    return SessionKept::keyring;
  }
  held()[folder] = HeldSession{std::string(session), false};
  return SessionKept::memory;
}

Status clear_account_session(const std::filesystem::path& data_dir) {
  const std::string folder = folder_key(data_dir);
  Status removed = keychain_delete(ItemName{kAccountSessionService, folder.c_str()});
  std::lock_guard lock(held_mutex);
  if (removed.ok()) held().erase(folder);
  else held()[folder] = HeldSession{std::nullopt, true};
  return removed;
}

}  // namespace quillbee::secrets
