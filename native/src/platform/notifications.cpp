/*
 * Shows desktop notifications by calling the notification service over D-Bus through GIO. Both
 * public operations first obtain one lazily opened connection, which the object keeps until it is
 * destroyed. The availability check blocks on replies from the bus itself, while sending queues a
 * call and discards its outcome. Without a connection, the check answers false and a send does
 * nothing.
 */
#include "platform/notifications.h"

#include <gio/gio.h>

#include <mutex>

#include "lib/utf8.h"

namespace quillbee::platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kBus = "org.freedesktop.DBus";
// A healthy bus answers in well under a millisecond; a stuck one must not freeze the window.
constexpr int kCallTimeoutMs = 1500;

class DbusNotifier final : public Notifier {
 public:
  explicit DbusNotifier(std::string address) : address_(std::move(address)) {}
  ~DbusNotifier() override {
    if (connection_) g_object_unref(connection_);
  }

  // Can block for two call timeouts in a row, 1500 + 1500 = 3000 ms, besides the time spent
  // connecting.
  bool available() override {
    GDBusConnection* bus = connection();
    if (!bus) return false;
    if (bus_says(bus, "NameHasOwner")) return true;
    // A service that is not running still counts if the bus can start it on demand, which the
    // Notify call then triggers.
    return bus_says(bus, "ListActivatableNames");
  }

  void send(const std::string& title, const std::string& body) override {
    GDBusConnection* bus = connection();
    if (!bus) return;
    // D-Bus strings must be valid UTF-8, so both texts are converted before GVariant sees them.
    const std::string summary = utf8_lossy(title);
    const std::string text = utf8_lossy(body);
    // Stays empty, so no buttons are offered; g_variant_new consumes both builders, so neither
    // needs clearing.
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("quillbee"));
    // Answered or not, nothing waits for it: a notification that cannot be shown is not an error.
    g_dbus_connection_call(bus, kService, kPath, kService, "Notify",
                           g_variant_new("(susssasa{sv}i)", "Quillbee", 0u, "", summary.c_str(),
                                         text.c_str(), &actions, &hints, -1),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr,
                           nullptr);
  }

 private:
  GDBusConnection* connection() {
    std::lock_guard lock(mutex_);
    if (connection_ || tried_) return connection_;
    // Set before connecting, so a failed attempt is remembered: later calls return null at once
    // instead of blocking again.
    tried_ = true;
    GError* error = nullptr;
    if (address_.empty()) {
      connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    } else {
      connection_ = g_dbus_connection_new_for_address_sync(
          address_.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
    }
    if (error) g_error_free(error);
    return connection_;
  }

  // NameHasOwner answers (b); ListActivatableNames answers (as), searched for the service.
  static bool bus_says(GDBusConnection* bus, const char* method) {
    const bool has_owner = g_strcmp0(method, "NameHasOwner") == 0;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kBus, "/org/freedesktop/DBus", kBus, method,
        has_owner ? g_variant_new("(s)", kService) : nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr, nullptr);
    if (!reply) return false;
    bool found = false;
    if (has_owner) {
      // GVariant writes a gboolean, which is int-sized, so a C++ bool must not be passed here.
      gboolean owned = FALSE;
      g_variant_get(reply, "(b)", &owned);
      found = owned;
    } else {
      GVariantIter* names = nullptr;
      // Borrowed from the reply by "&s": it is not freed, and the reply must outlive the loop.
      const char* name = nullptr;
      g_variant_get(reply, "(as)", &names);
      while (!found && g_variant_iter_next(names, "&s", &name)) found = g_strcmp0(name, kService) == 0;
      g_variant_iter_free(names);
    }
    g_variant_unref(reply);
    return found;
  }

  std::string address_;
  // Guards the two fields below, and is held while connecting so that concurrent first callers
  // share one attempt.
  std::mutex mutex_;
  GDBusConnection* connection_ = nullptr;
  bool tried_ = false;
};

}  // namespace

std::unique_ptr<Notifier> desktop_notifier() { return std::make_unique<DbusNotifier>(""); }

std::unique_ptr<Notifier> desktop_notifier_at(const std::string& bus_address) {
  return std::make_unique<DbusNotifier>(bus_address);
}

}  // namespace quillbee::platform
