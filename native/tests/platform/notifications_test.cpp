// Notifications reach the desktop's notification service: a private bus with a stand-in service.
#include "platform/notifications.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace quillbee::platform {
namespace {

// dbus-daemon on its own, for one test.
class PrivateBus {
 public:
  // The child's standard output becomes the write end of the pipe, and --print-address=1 makes the
  // daemon print its address there, so the first line read is the address to connect to. If the
  // pipe, the fork or the exec fails, address_ stays empty, which each test using the bus asserts
  // against first.
  PrivateBus() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
      _exit(127);
    }
    // The parent must drop its own copy of the write end: with it open, a child that died without
    // printing would leave fgets waiting for an end of file that never comes.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[512] = {};
    if (f && fgets(line, sizeof line, f)) address_ = line;
    if (f) fclose(f);
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r'))
      address_.pop_back();
  }
  ~PrivateBus() {
    // The guard matters because kill with a pid of -1 signals every process the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// GDBus checks incoming calls against these argument types before on_call runs, so the fixed
// positions and formats read there hold.
constexpr const char* kIntrospection = R"(
<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/>
  </method>
</interface></node>)";

// Owns org.freedesktop.Notifications on the bus and records what it is asked to show.
class StandInService {
 public:
  // Returns once run() has set started_. By then the name request has been answered or has failed,
  // so owned() is final and loop_ is set.
  explicit StandInService(const std::string& address) {
    thread_ = std::thread([this, address] { run(address); });
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return started_; });
  }
  ~StandInService() {
    if (loop_) g_main_loop_quit(loop_);
    // on_call reaches this object through a raw pointer, so the thread has to end before the
    // members are destroyed.
    thread_.join();
  }
  bool owned() const { return owned_; }

  // app name, summary and body of the first notification, waiting for it to arrive.
  std::string wait_for_notification() {
    std::unique_lock lock(mutex_);
    // After ten seconds without a call this gives up and returns an empty string, so the
    // comparison in the test fails instead of hanging.
    cv_.wait_for(lock, std::chrono::seconds(10), [this] { return !received_.empty(); });
    return received_;
  }

 private:
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer user) {
    auto* self = static_cast<StandInService*>(user);
    if (g_strcmp0(method, "Notify") == 0) {
      const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
      guint32 replaces = 0;
      // "&s" borrows the text from params without copying it; the std::string built below makes
      // the copy that outlives the call.
      g_variant_get_child(params, 0, "&s", &app);
      g_variant_get_child(params, 1, "u", &replaces);
      g_variant_get_child(params, 2, "&s", &icon);
      g_variant_get_child(params, 3, "&s", &summary);
      g_variant_get_child(params, 4, "&s", &body);
      {
        std::lock_guard lock(self->mutex_);
        self->received_ = std::string(app) + "|" + summary + "|" + body;
      }
      self->cv_.notify_all();
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
  }

  void run(const std::string& address) {
    GMainContext* context = g_main_context_new();
    // GDBus delivers calls in the context that is the thread's default when the object is
    // registered, so this push has to come before the registration for on_call to run in this
    // thread's loop.
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    if (bus && node) {
      g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications",
                                        node->interfaces[0], &vtable, this, nullptr, nullptr);
      // The object is registered before the name is requested, so whoever sees the name on the bus
      // also finds the object behind it.
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr,
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (reply) {
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        // A reply other than 1, like no reply at all, leaves owned_ false, and the test stops
        // there.
        owned_ = result == 1;
        g_variant_unref(reply);
      }
    }
    loop_ = g_main_loop_new(context, FALSE);
    {
      std::lock_guard lock(mutex_);
      started_ = true;
    }
    cv_.notify_all();
    g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    if (node) g_dbus_node_info_unref(node);
    if (bus) g_object_unref(bus);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool started_ = false;
  std::atomic<bool> owned_{false};
  GMainLoop* loop_ = nullptr;
  // Text of the form app|summary|body, guarded by mutex_. The two separators keep it non-empty
  // even for empty arguments, which is what the wait relies on.
  std::string received_;
};

TEST(DesktopNotifier, NeedsAServiceOnTheBus) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  auto notifier = desktop_notifier_at(bus.address());
  EXPECT_FALSE(notifier->available());
  notifier->send("ignored", "nobody is listening");  // no service: nothing happens, nothing fails
}

TEST(DesktopNotifier, SendsTitleAndBodyToTheService) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  // Declared after the bus and so destroyed before it: the service's thread ends while the daemon
  // is still running.
  StandInService service(bus.address());
  ASSERT_TRUE(service.owned());
  auto notifier = desktop_notifier_at(bus.address());
  EXPECT_TRUE(notifier->available());
  notifier->send("Essay due tomorrow", "History · 23:59");
  EXPECT_EQ(service.wait_for_notification(), "Quillbee|Essay due tomorrow|History · 23:59");
}

TEST(DesktopNotifier, UnreachableBusIsNotAvailable) {
  auto notifier = desktop_notifier_at("unix:path=/nonexistent/quillbee-test-bus");
  EXPECT_FALSE(notifier->available());
  notifier->send("a", "b");
}

}  // namespace
}  // namespace quillbee::platform
