/*
 * Feeds command requests to the dispatcher and turns its callback replies into futures, so a test
 * can block on one command or run several together. Each harness owns a temporary folder, the
 * application state built on it and the runtime that the command context refers to. The in-memory
 * keyring is separate: a scope object puts it into the platform environment, where code that asks
 * for a keyring finds it.
 */
#include "command_harness.h"

#include <stdlib.h>


#include "commands/dispatcher.h"
#include "platform/env.h"

namespace quillbee::testing {
namespace {

// Discards events, since the harness reports only command answers.
class NoEvents final : public EventSink {
 public:
  void emit(const std::string&, const std::string&) override {}
};

}  // namespace

CommandHarness::CommandHarness() {
  char tmpl[] = "/tmp/qb-services-XXXXXX";
  root_ = ::mkdtemp(tmpl);
  DataPaths paths = DataPaths::from_data_dir(root_ / "data");
  std::filesystem::create_directories(paths.backups_dir);
  std::filesystem::create_directories(paths.materials_dir);
  state_ = std::make_unique<AppState>(paths, nullptr, std::nullopt);
  runtime_ = std::make_unique<Runtime>(4, 8);
}

CommandHarness::~CommandHarness() {
  // The runtime is shut down before the folder is removed, and the error code keeps a failed
  // removal from throwing out of the destructor.
  runtime_->shutdown();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

Answer CommandHarness::call(const std::string& name, const std::string& json_body) {
  return start(name, json_body).get();
}

std::future<Answer> CommandHarness::start(const std::string& name, const std::string& json_body) {
  // Static, so the sink outlives every harness and any command that still holds a reference to it.
  static NoEvents events;
  CommandContext ctx{*state_, *runtime_, events};
  // Shared ownership keeps the promise alive until the callback has run, even after start() has
  // returned.
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  bool handled = invoke_handler(ctx, CommandRequest{name, false, json_body},
                                [promise](CommandResult r) {
                                  promise->set_value(r ? Answer{true, r->body}
                                                       : Answer{false, r.error()});
                                });
  // An unknown command never calls back, so the answer is set here; otherwise get() would wait
  // forever.
  if (!handled) promise->set_value(Answer{false, command_not_found_text(name)});
  return future;
}

std::optional<std::string> MemoryKeyring::lookup(const std::string& service,
                                                 const std::string& account) {
  // Takes no lock itself, because get() locks the same non-recursive mutex.
  return get(service, account);
}

std::optional<std::string> MemoryKeyring::get(const std::string& service,
                                              const std::string& account) {
  std::lock_guard lock(mutex_);
  for (auto& [k, v] : items_)
    if (k.first == service && k.second == account) return v;
  return std::nullopt;
}

Status MemoryKeyring::store(const std::string& service, const std::string& account,
                            const std::string&, std::string_view secret) {
  std::lock_guard lock(mutex_);
  // Checked before the search, so a failing store leaves an existing secret unchanged.
  if (store_failure_) return fail(*store_failure_);
  for (auto& [k, v] : items_)
    if (k.first == service && k.second == account) {
      // Replacing in place keeps at most one entry for each service and account pair.
      v = std::string(secret);
      return {};
    }
  items_.push_back({{service, account}, std::string(secret)});
  return {};
}

Status MemoryKeyring::clear(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  // Clearing a pair that isn't there also succeeds.
  std::erase_if(items_, [&](auto& e) { return e.first.first == service && e.first.second == account; });
  return {};
}

void MemoryKeyring::put(const std::string& service, const std::string& account,
                        const std::string& value) {
  (void)store(service, account, "", value);
}

void MemoryKeyring::fail_stores(std::string text) {
  std::lock_guard lock(mutex_);
  store_failure_ = std::move(text);
}

MemoryKeyringScope::MemoryKeyringScope() : keyring_(std::make_shared<MemoryKeyring>()) {
  platform::env().keyring = keyring_;
}

// Sets the keyring to null rather than to whatever was installed before the scope began.
MemoryKeyringScope::~MemoryKeyringScope() { platform::env().keyring = nullptr; }

}  // namespace quillbee::testing
