// System notifications through the desktop's notification service (org.freedesktop.Notifications
// on the session bus). Linux asks no per-program permission: notifications are "permitted" when a
// service is there to show them.
#pragma once
#include <memory>
#include <string>

namespace quillbee::platform {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Whether a notification service runs (or can be started) on the bus.
  virtual bool available() = 0;
  // Shows one notification; a missing service or a failed call is ignored.
  virtual void send(const std::string& title, const std::string& body) = 0;
};

// The user's session bus; connected on first use.
std::unique_ptr<Notifier> desktop_notifier();
// A bus at this address (tests run their own).
std::unique_ptr<Notifier> desktop_notifier_at(const std::string& bus_address);

}  // namespace quillbee::platform
