#include "secrets/secret_store.h"

#include "lib/utf8.h"
#include "platform/keyring.h"

namespace quillbee::secrets {

bool is_valid_keychain_name(std::string_view name) {
  return !name.empty() && name.find_first_of("\"\n\\") == std::string_view::npos;
}

std::optional<std::string> keychain_find(const ItemName& item) {
  auto value = platform::keyring()->lookup(item.service, item.account);
  if (!value || value->empty() || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

Status keychain_save(const ItemName& item, std::string_view secret) {
  if (!is_valid_keychain_name(item.service) || !is_valid_keychain_name(item.account))
    return fail(kInvalidItemName);
  // Deleting first leaves no stale duplicate behind; a save that fails after
  // this point leaves no item under the name at all.
  QB_TRY(keychain_delete(item));
  QB_TRY(platform::keyring()->store(item.service, item.account, item.service, secret));
  auto back = keychain_find(item);
  if (!back || *back != secret) return fail(platform::kCouldNotSaveToKeyring);
  return {};
}

Status keychain_delete(const ItemName& item) {
  return platform::keyring()->clear(item.service, item.account);
}

}  // namespace quillbee::secrets
