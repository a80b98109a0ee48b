/*
 * Runs a D-Bus daemon and a keyring daemon as children and points the platform keyring at them.
 * Both go through spawn() and stop(): the bus reports its address on standard output, and the
 * keyring daemon takes its password on standard input and that address in its environment.
 * KeyringFixture ties them together and must start the bus first and stop it last, because the
 * keyring daemon is a client of it. A start() that fails midway returns null, and the destructors
 * clean up what was already running.
 */
#include "session_bus.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/env.h"
#include "platform/keyring.h"

extern char** environ;

namespace quillbee::testing {
namespace {

// A closed peer must not end the test process, as in the program itself.
const bool kSigpipeIgnored = [] {
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}();

bool executable(const char* path) { return ::access(path, X_OK) == 0; }

// Copies the inherited environment without the overridden names, then appends the overrides. Each
// override needs an '=', since the text up to and including it is what gets compared.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& o : overrides)
      if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& o : overrides) env.push_back(o);
  return env;
}

// Returns the child's pid, or -1 when the fork fails. argv[0] must be a full path, because execve
// does not search PATH. A negative descriptor means /dev/null.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int stdin_fd, int stdout_fd) {
  // Everything the child needs is built before the fork: only
  // async-signal-safe calls may run between fork and exec.
  std::vector<char*> a, e;
  for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Standard error is silenced too. Ignored signals stay ignored across execve, so SIGPIPE goes
  // back to its default for the daemon.
  int null_fd = ::open("/dev/null", O_RDWR);
  ::dup2(stdin_fd >= 0 ? stdin_fd : null_fd, 0);
  ::dup2(stdout_fd >= 0 ? stdout_fd : null_fd, 1);
  ::dup2(null_fd, 2);
  ::signal(SIGPIPE, SIG_DFL);
  ::execve(a[0], a.data(), e.data());
  ::_exit(127);
}

// The guard matters: kill() with 0 or -1 would signal a whole process group or every process it
// may reach. The child gets about 2 s (200 waits of 10 ms) to exit before SIGKILL.
void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace

std::unique_ptr<PrivateBus> PrivateBus::start(std::string* why_not) {
  (void)kSigpipeIgnored;
  if (!executable("/usr/bin/dbus-daemon")) {
    *why_not = "dbus-daemon is not installed (scripts/install-deps.sh installs it)";
    return nullptr;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *why_not = "pipe failed";
    return nullptr;
  }
  auto bus = std::unique_ptr<PrivateBus>(new PrivateBus());
  int child_out = ::dup(fds[1]);  // without close-on-exec, for the child only
  bus->pid_ = spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                     "--print-address=1"},
                    environment_with({}), -1, child_out);
  ::close(child_out);
  ::close(fds[1]);
  // Both write ends are closed in the parent by now, so a daemon that dies early gives end of file
  // here instead of a read that blocks forever.
  std::string line;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(fds[0]);
  if (line.empty()) {
    *why_not = "dbus-daemon did not start";
    return nullptr;
  }
  bus->address_ = line;
  return bus;
}

PrivateBus::~PrivateBus() { stop(pid_); }

// Opens a connection of its own, so GLib's shared session bus connection is not involved. The 10 s
// are 500 pauses of 20 ms; slow calls add to that.
bool PrivateBus::wait_for_name(const std::string& name) const {
  GError* error = nullptr;
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!c) {
    if (error) g_error_free(error);
    return false;
  }
  bool found = false;
  for (int i = 0; i < 500 && !found; ++i) {
    GVariant* r = g_dbus_connection_call_sync(
        c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    // A failed call gives null and counts as "not yet", so the loop tries again.
    if (r) {
      // The "b" format writes a gboolean, which is an int; a C++ bool would be too small for it.
      gboolean has = FALSE;
      g_variant_get(r, "(b)", &has);
      g_variant_unref(r);
      found = has;
    }
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  g_dbus_connection_close_sync(c, nullptr, nullptr);
  g_object_unref(c);
  return found;
}

std::unique_ptr<TestKeyringDaemon> TestKeyringDaemon::start(const PrivateBus& bus,
                                                            std::string* why_not) {
  if (!executable("/usr/bin/gnome-keyring-daemon") || !executable("/usr/bin/secret-tool")) {
    *why_not = "gnome-keyring or libsecret-tools is not installed "
               "(scripts/install-deps.sh installs them)";
    return nullptr;
  }
  auto k = std::unique_ptr<TestKeyringDaemon>(new TestKeyringDaemon());
  char tmpl[] = "/tmp/qb-keyring-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    *why_not = "mkdtemp failed";
    return nullptr;
  }
  k->home_ = tmpl;
  std::filesystem::create_directories(k->home_ + "/run");
  // The runtime directory is expected to be open to its owner only, whatever the umask gave it.
  std::filesystem::permissions(k->home_ + "/run", std::filesystem::perms::owner_all);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *why_not = "pipe failed";
    return nullptr;
  }
  // The copy lacks close-on-exec and becomes the daemon's standard input. The write end keeps the
  // flag, so the daemon holds no copy of it and sees end of file once the parent closes its own.
  int child_in = ::dup(fds[0]);
  k->pid_ = spawn({"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock",
                   "--components=secrets"},
                  environment_with({"DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
                                    "HOME=" + k->home_, "XDG_DATA_HOME=" + k->home_ + "/data",
                                    "XDG_CONFIG_HOME=" + k->home_ + "/config",
                                    "XDG_RUNTIME_DIR=" + k->home_ + "/run"}),
                  child_in, -1);
  ::close(child_in);
  ::close(fds[0]);
  // A non-empty password: the daemon refuses to create the keyring with none.
  const char password[] = "quillbee-test-password";
  (void)!::write(fds[1], password, sizeof password - 1);
  ::close(fds[1]);
  if (!bus.wait_for_name("org.freedesktop.secrets")) {
    *why_not = "gnome-keyring-daemon did not come up on the private bus";
    return nullptr;
  }
  return k;
}

TestKeyringDaemon::~TestKeyringDaemon() {
  // The daemon stops first, so that it cannot write into the folder while it is being removed.
  stop(pid_);
  std::error_code ec;
  if (!home_.empty()) std::filesystem::remove_all(home_, ec);
}

std::unique_ptr<KeyringFixture> KeyringFixture::start(std::string* why_not) {
  auto f = std::unique_ptr<KeyringFixture>(new KeyringFixture());
  f->bus_ = PrivateBus::start(why_not);
  if (!f->bus_) return nullptr;
  f->keyring_ = TestKeyringDaemon::start(*f->bus_, why_not);
  if (!f->keyring_) return nullptr;
  // The platform keyring is replaced only once both daemons are up.
  platform::SecretToolOptions options;
  options.bus_address = f->bus_->address();
  platform::env().keyring = platform::make_secret_tool_keyring(options);
  return f;
}

KeyringFixture::~KeyringFixture() {
  // Cleared first, so that platform::env() no longer offers a keyring whose daemons are about to
  // stop.
  platform::env().keyring = nullptr;
  keyring_.reset();
  bus_.reset();
}

}  // namespace quillbee::testing
