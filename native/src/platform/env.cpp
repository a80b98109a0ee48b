/*
 * Holds the one process-wide Env, built on first use with the system clock and three empty
 * pointers.
 */
#include "platform/env.h"

#include <chrono>

namespace quillbee::platform {
namespace {

class SystemClock final : public Clock {
 public:
  SystemTime now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace

std::shared_ptr<Clock> system_clock() {
  static auto clock = std::make_shared<SystemClock>();
  return clock;
}

Env& env() {
  static Env e{system_clock(), nullptr, nullptr, nullptr};
  return e;
}

SystemTime now() {
  // Time is still told when the installed clock is null.
  auto& c = env().clock;
  return c ? c->now() : std::chrono::system_clock::now();
}

}  // namespace quillbee::platform
