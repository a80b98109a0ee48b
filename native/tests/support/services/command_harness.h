// Runs commands through the real dispatcher with a fresh data folder, the
// way the shell does, and waits for each answer.
#pragma once
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/app_state.h"
#include "commands/command.h"
#include "lib/runtime.h"
#include "platform/keyring.h"

namespace quillbee::testing {

struct Answer {
  bool ok = false;
  std::string body;  // the reply's JSON text, or the failure text
  Json json() const { return Json::parse(body); }
};

class CommandHarness {
 public:
  CommandHarness();
  ~CommandHarness();
  Answer call(const std::string& name, const std::string& json_body = "{}");
  // Sends a command without waiting, for commands that run side by side.
  std::future<Answer> start(const std::string& name, const std::string& json_body = "{}");
  const DataPaths& paths() const { return state_->paths(); }

 private:
  std::filesystem::path root_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<Runtime> runtime_;
};

// A keyring kept in memory, for tests about something other than the keyring.
class MemoryKeyring final : public platform::Keyring {
 public:
  std::optional<std::string> lookup(const std::string& service,
                                    const std::string& account) override;
  Status store(const std::string& service, const std::string& account, const std::string& label,
               std::string_view secret) override;
  Status clear(const std::string& service, const std::string& account) override;
  std::optional<std::string> get(const std::string& service, const std::string& account);
  void put(const std::string& service, const std::string& account, const std::string& value);
  // Makes every later store fail with this text.
  void fail_stores(std::string text);

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::pair<std::string, std::string>, std::string>> items_;
  std::optional<std::string> store_failure_;
};

// Installs a MemoryKeyring into platform::env() for the test's lifetime.
class MemoryKeyringScope {
 public:
  MemoryKeyringScope();
  ~MemoryKeyringScope();
  MemoryKeyring& keyring() { return *keyring_; }

 private:
  std::shared_ptr<MemoryKeyring> keyring_;
};

}  // namespace quillbee::testing
