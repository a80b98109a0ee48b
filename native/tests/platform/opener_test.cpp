// The file manager's D-Bus interface against a stand-in file manager on a
// private message bus that the test starts and stops; and the web-link check
// with a fake opener. Nothing here launches a real program.
#include "platform/opener.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "../commands/app_data_support.h"

// POSIX leaves this declaration to the program. posix_spawnp below passes it on, so the daemon
// starts with the test's own environment.
extern char** environ;

namespace quillbee::platform {
namespace {

using testing_support::ScopedFakeOpener;
using testing_support::TempFolder;
using testing_support::write_file;

// dbus-daemon on a socket of its own, for the life of the object.
class PrivateBus {
 public:
  // Spawns the daemon with its standard output on the pipe and reads the address it prints. Every
  // failure, from the pipe to a missing program, ends with an empty address_, which the tests
  // assert against before they use the bus.
  PrivateBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // argv[0] is the program's own name and the list must end in a null pointer. posix_spawnp
    // takes char* const* for historical reasons, hence the const_cast; the strings are not written
    // to.
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv),
                     environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Reads a byte at a time up to the newline, because the daemon keeps its end open while it
    // runs and an end of file would not come. If the child exits without printing, the read
    // returns 0, since the parent's write end is closed by now, and the loop ends.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  ~PrivateBus() {
    // With no child, pid_ is -1, which kill would take as every process the user may signal. After
    // the signal, waitpid reaps the child so that no zombie is left.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// Owns org.freedesktop.FileManager1 on the bus and records its ShowItems and
// ShowFolders calls.
class FakeFileManager {
 public:
  // Starts the bus thread and blocks until the name is acquired, the setup fails or 30 seconds
  // pass. It does not say which, so a test has to check ready() before it relies on the manager.
  explicit FakeFileManager(const std::string& address) {
    thread_ = std::thread([this, address] { run(address); });
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [this] { return ready_ || failed_; });
  }
  ~FakeFileManager() {
    // loop_ is still null when run() gave up early; the thread has then returned by itself and
    // only needs joining. Otherwise quitting the loop lets run() go on to its cleanup.
    if (loop_) g_main_loop_quit(loop_);
    thread_.join();
  }
  bool ready() {
    std::lock_guard lock(mutex_);
    return ready_;
  }
  // Returns a copy made under the lock, because on_call may append from the bus thread while the
  // test compares.
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<std::string> folders() {
    std::lock_guard lock(mutex_);
    return folders_;
  }

 private:
  // Runs in the bus thread. The URIs are stored before the reply goes out, so a caller that waits
  // for its reply finds them in shown() or folders() straight afterwards.
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer user) {
    auto* self = static_cast<FakeFileManager*>(user);
    const std::string name = method;
    if (name == "ShowItems" || name == "ShowFolders") {
      auto& into = name == "ShowItems" ? self->shown_ : self->folders_;
      GVariantIter* uris = nullptr;
      const char* startup = nullptr;
      // "as" hands over a new iterator that has to be freed below, while "&s" only borrows the
      // startup text from params. push_back copies each borrowed URI into a std::string, so the
      // lists do not depend on the message.
      g_variant_get(params, "(as&s)", &uris, &startup);
      const char* uri = nullptr;
      std::lock_guard lock(self->mutex_);
      while (g_variant_iter_next(uris, "&s", &uri)) into.push_back(uri);
      g_variant_iter_free(uris);
    }
    // Neither method has an output argument, so a null value is the proper empty reply. It is sent
    // after the lock has been released.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  // Called from inside the running loop once the bus has granted the name. So ready_ being true
  // also means that loop_ is set and can be quit by the destructor.
  static void on_acquired(GDBusConnection*, const char*, gpointer user) {
    auto* self = static_cast<FakeFileManager*>(user);
    {
      std::lock_guard lock(self->mutex_);
      self->ready_ = true;
    }
    self->changed_.notify_all();
  }
  void run(const std::string& address) {
    GMainContext* context = g_main_context_new();
    // Registration and name ownership bind their callbacks to the thread's default context.
    // Without this push they would go to the global one, which nothing in these tests runs, and
    // ready_ would never be set.
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    static const char xml[] =
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup' "
        "direction='in'/></method><method name='ShowFolders'>"
        "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup' "
        "direction='in'/></method></interface></node>";
    GDBusNodeInfo* info = bus ? g_dbus_node_info_new_for_xml(xml, nullptr) : nullptr;
    // Setup failed: failed_ wakes the constructor at once instead of letting it wait out its 30
    // seconds, and ready_ stays false.
    if (!bus || !info) {
      if (error) g_error_free(error);
      std::lock_guard lock(mutex_);
      failed_ = true;
      changed_.notify_all();
      g_main_context_pop_thread_default(context);
      g_main_context_unref(context);
      return;
    }
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    // Registered before the name is asked for, so that a client which sees the name can already
    // call the methods.
    guint object = g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1",
                                                     info->interfaces[0], &vtable, this, nullptr,
                                                     nullptr);
    guint owner = g_bus_own_name_on_connection(bus, "org.freedesktop.FileManager1",
                                               G_BUS_NAME_OWNER_FLAGS_NONE, on_acquired, nullptr,
                                               this, nullptr);
    loop_ = g_main_loop_new(context, FALSE);
    g_main_loop_run(loop_);
    // The loop has been quit. What was set up is taken down in reverse: name, object, interface
    // description, connection, and last the context they were all bound to.
    g_bus_unown_name(owner);
    g_dbus_connection_unregister_object(bus, object);
    g_dbus_node_info_unref(info);
    g_object_unref(bus);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false, failed_ = false;
  std::vector<std::string> shown_, folders_;
};

// Points the session bus and the desktop's application lists at the test's
// own for the life of the object. ctest runs each test in a process of its
// own, so GIO reads them fresh.
class ScopedDesktop {
 public:
  // empty_dir takes the place of all four XDG search locations, so applications and defaults
  // installed on the machine cannot answer for the test. The caller creates it and keeps it for as
  // long as this object lives.
  ScopedDesktop(const std::string& bus_address, const std::filesystem::path& empty_dir) {
    set("DBUS_SESSION_BUS_ADDRESS", bus_address);
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
      set(name, empty_dir.string());
  }
  ~ScopedDesktop() {
    // nullopt records that a variable was not set at all. It is unset again, since an empty value
    // is not the same as no variable.
    for (auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv runs, because setenv may invalidate the pointer getenv
    // returned.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(ShowItemsOnBus, AsksTheFileManagerWithTheFileUri) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  // No file manager on the bus yet: the caller falls back to the folder.
  TempFolder t;
  // The space and the # must be escaped in a URI: the file name ends up as
  // My%20backup%20%231.sqlite3. Unescaped, the # would start a fragment and cut the name short.
  std::filesystem::path file = t.path() / "My backup #1.sqlite3";
  write_file(file, "x");
  EXPECT_FALSE(show_items_on_bus(bus.address(), file).ok());

  FakeFileManager manager(bus.address());
  ASSERT_TRUE(manager.ready());
  Status shown = show_items_on_bus(bus.address(), file);
  ASSERT_TRUE(shown.ok()) << shown.error();
  gchar* expected = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  EXPECT_EQ(manager.shown(), (std::vector<std::string>{expected}));
  g_free(expected);
}

// A folder opens in the file manager itself (its window on that folder), not
// in an app for a kind of file.
TEST(DesktopOpener, AFolderOpensInTheFileManager) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  FakeFileManager manager(bus.address());
  ASSERT_TRUE(manager.ready());
  TempFolder t;
  std::filesystem::path folder = t.path() / "Backups";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(t.path() / "no-apps");
  // Declared last, so the environment is put back before the folder, the manager and the bus go
  // away.
  ScopedDesktop desktop(bus.address(), t.path() / "no-apps");

  Status opened = system_opener()->open_file(folder);
  ASSERT_TRUE(opened.ok()) << opened.error();
  gchar* expected = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  EXPECT_EQ(manager.folders(), (std::vector<std::string>{expected}));
  // Shows that the folder went through ShowFolders; ShowItems would have selected it inside its
  // parent instead.
  EXPECT_TRUE(manager.shown().empty());
  g_free(expected);
}

// Without a file manager on the bus and no app set up for folders, the
// answer says that folders cannot be shown.
TEST(DesktopOpener, AFolderWithoutAFileManagerGetsTheFoldersSentence) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  TempFolder t;
  std::filesystem::create_directories(t.path() / "no-apps");
  ScopedDesktop desktop(bus.address(), t.path() / "no-apps");
  Status opened = system_opener()->open_file(t.path());
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "No app is set up to show files and folders on this computer.");
}

TEST(OpenExternalUrl, TrimsAndChecksTheScheme) {
  ScopedFakeOpener opener;
  struct Case {
    std::string text;
    bool opens;
  } cases[] = {
      {"https://example.com", true},   {"\t http://EXAMPLE.com \n", true},
      {"HtTpS://x", true},             {"http:/", false},
      {"https:", false},               {"mailto:x@y.z", false},
      {"file:///etc/passwd", false},   {"javascript:alert(1)", false},
      {"\u00a0https://nbsp.example\u00a0", true},
  };
  // Four of the nine cases open: the plain link, the one in tabs and spaces, the mixed-case scheme
  // and the one in no-break spaces. "http:/" and "https:" fail although they begin like web links.
  for (const auto& c : cases) {
    Status s = open_external_url(c.text);
    EXPECT_EQ(s.ok(), c.opens) << c.text;
    if (!c.opens) {
      EXPECT_EQ(s.error(), kOnlyWebLinks);
    }
  }
  // The count shows that refused texts never reached the opener. Only opened cases are recorded,
  // so calls[1] is the second of them and calls[3] the no-break space one. Trimming leaves the
  // case of the host as typed.
  ASSERT_EQ(opener.fake().calls.size(), 4u);
  EXPECT_EQ(opener.fake().calls[1].target, "http://EXAMPLE.com");
  EXPECT_EQ(opener.fake().calls[3].target, "https://nbsp.example");
}

// A scheme no app on any desktop takes: GIO answers it exactly as it answers
// a web link on a desktop without a browser set up, and launches nothing.
TEST(DesktopOpener, ALinkNoAppTakesGetsASentence) {
  Status s = system_opener()->open_link("quillbee-test-nothing-handles-this:page");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "No app is set up to open web links on this computer.");
}

TEST(DesktopOpener, LaunchFailuresAreSentences) {
  struct Case {
    OpenTarget target;
    bool no_handler;
    std::string text;
  } cases[] = {
      {OpenTarget::link, true, "No app is set up to open web links on this computer."},
      {OpenTarget::file, true, "No app is set up to open this kind of file on this computer."},
      {OpenTarget::reveal, true, "No app is set up to show files and folders on this computer."},
      {OpenTarget::link, false, "Could not open the link: Failed to execute child process “x”"},
      {OpenTarget::file, false, "Could not open the file: Failed to execute child process “x”"},
      {OpenTarget::reveal, false, "Could not show the file: Failed to execute child process “x”"},
  };
  // With no_handler set, the detail is dropped and the target alone picks the sentence. Otherwise
  // the detail follows a prefix that also depends on the target.
  for (const auto& c : cases)
    EXPECT_EQ(launch_failure_text(c.target, c.no_handler, "Failed to execute child process “x”"),
              c.text);
}

TEST(OpenExternalUrl, PassesOnTheOpenersSentence) {
  ScopedFakeOpener opener;
  opener.fake().fail_all = true;
  opener.fake().failure = "No app is set up to open web links on this computer.";
  Status s = open_external_url(" https://example.com ");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "No app is set up to open web links on this computer.");
}

}  // namespace
}  // namespace quillbee::platform
