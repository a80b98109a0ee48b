#include "secrets/account_session.h"

#include <map>
#include <mutex>
#include <utility>

#include "secrets/secret_store.h"

namespace quillbee::secrets {
namespace {

// What this process holds for a data folder's item beside the keyring.
struct HeldSession {
  // The value the keyring could not take.
  std::optional<std::string> value;
  // A removal the keyring did not hear of: the item it may still hold is
  // not this run's value any more.
  bool cleared = false;
};

std::mutex held_mutex;
// Keyed by the item's keyring service and its folder.
std::map<std::pair<std::string, std::string>, HeldSession>& held() {
  static std::map<std::pair<std::string, std::string>, HeldSession> items;
  return items;
}

const char* service_of(AccountItem item) {
  return item == AccountItem::session ? kAccountSessionService : kRevocationsOwedService;
}

// The item's account attribute: the data folder as an absolute path, so a
// relative QUILLBEE_DATA_DIR names the same item from any working folder.
std::string folder_key(const std::filesystem::path& data_dir) {
  std::error_code ec;
  auto absolute = std::filesystem::weakly_canonical(data_dir, ec);
  return (ec ? std::filesystem::absolute(data_dir, ec) : absolute).lexically_normal().string();
}

}  // namespace

std::optional<std::string> load_account_session(const std::filesystem::path& data_dir,
                                                AccountItem item) {
  const std::string folder = folder_key(data_dir);
  const char* service = service_of(item);
  {
    std::lock_guard lock(held_mutex);
    auto found = held().find({service, folder});
    if (found != held().end()) {
      if (found->second.value) return found->second.value;
      if (found->second.cleared) return std::nullopt;
    }
  }
  return keychain_find(ItemName{service, folder.c_str()});
}

SessionKept save_account_session(const std::filesystem::path& data_dir, std::string_view value,
                                 AccountItem item) {
  const std::string folder = folder_key(data_dir);
  const char* service = service_of(item);
  // A folder whose path the keyring cannot take as a name is refused by the
  // save like any other failure, and the value stays in memory.
  const bool saved = keychain_save(ItemName{service, folder.c_str()}, value).ok();
  std::lock_guard lock(held_mutex);
  if (saved) {
    held().erase({service, folder});
    return SessionKept::keyring;
  }
  held()[{service, folder}] = HeldSession{std::string(value), false};
  return SessionKept::memory;
}

Status clear_account_session(const std::filesystem::path& data_dir, AccountItem item) {
  const std::string folder = folder_key(data_dir);
  const char* service = service_of(item);
  Status removed = keychain_delete(ItemName{service, folder.c_str()});
  std::lock_guard lock(held_mutex);
  if (removed.ok()) held().erase({service, folder});
  else held()[{service, folder}] = HeldSession{std::nullopt, true};
  return removed;
}

}  // namespace quillbee::secrets
