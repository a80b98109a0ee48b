// The seam to the desktop's Secret Service. Items are found by two
// attributes, `service` and `account`; the secret itself only ever travels
// through a child's standard input and output, never its arguments, a file or
// a log.
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quillbee::platform {

inline constexpr const char* kKeyringUnavailable = "Keyring unavailable";
inline constexpr const char* kCouldNotSaveToKeyring = "Could not save to the keyring";

class Keyring {
 public:
  virtual ~Keyring() = default;
  // The item's secret as stored; nothing when there is no such item or the
  // keyring cannot be reached.
  virtual std::optional<std::string> lookup(const std::string& service,
                                            const std::string& account) = 0;
  // Creates or replaces the item. Fails with "Keyring unavailable: {error}"
  // when the tool cannot run, the write's own error text, or
  // "Could not save to the keyring" when the tool refuses or ends before taking the secret.
  virtual Status store(const std::string& service, const std::string& account,
                       const std::string& label, std::string_view secret) = 0;
  // Removes every item with these attributes; none is not an error, while a
  // keyring that cannot be reached is ("Keyring unavailable: {error}").
  virtual Status clear(const std::string& service, const std::string& account) = 0;
};

struct SecretToolOptions {
  std::string tool = "/usr/bin/secret-tool";
  // The session bus the tool should use; the process's own when absent.
  std::optional<std::string> bus_address;
  // A keyring that never answers (a locked collection waiting for a prompt
  // nobody can see) must not hold a command forever.
  std::chrono::milliseconds timeout{30000};
};

// The real keyring, reached through libsecret's secret-tool.
std::shared_ptr<Keyring> make_secret_tool_keyring(SecretToolOptions options = {});

// The keyring in force: the one installed in platform::env(), else the real one.
std::shared_ptr<Keyring> keyring();

}  // namespace quillbee::platform
