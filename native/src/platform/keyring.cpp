#include "platform/keyring.h"

#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "lib/utf8.h"
#include "platform/env.h"

extern char** environ;

namespace quillbee::platform {
namespace {

struct ChildRun {
  int exit_status = -1;  // -1: did not exit normally
  // The tool closed its standard input before taking all of it: it ended (or
  // stopped reading) on its own, and its exit status is its answer.
  bool input_cut_short = false;
  std::string out;
  std::string err;
};

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.release();
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::string errno_text(int e) { return std::strerror(e); }

// Blocks SIGPIPE in the calling thread while alive and discards one raised
// meanwhile, so that writing to a pipe whose reader has ended only fails.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
  }
  ~SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) && !sigismember(&saved_, SIGPIPE)) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t saved_{};
};

bool make_pipe(Fd& read_end, Fd& write_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end = Fd(fds[0]);
  write_end = Fd(fds[1]);
  return true;
}

std::vector<std::string> child_environment(const std::optional<std::string>& bus_address) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (bus_address && std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25) == 0) continue;
    env.emplace_back(*e);
  }
  if (bus_address) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + *bus_address);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& v) {
  std::vector<char*> p;
  for (auto& s : v) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Runs the tool with its output captured and, when given, the input written
// to its standard input (which is then closed). All pipe ends are
// close-on-exec, so no other child inherits them, and input and output are
// served together, so neither side can block the other.
Result<ChildRun> run_child(std::vector<std::string> argv, const SecretToolOptions& options,
                           std::optional<std::string_view> input) {
  Fd in_r, in_w, out_r, out_w, err_r, err_w;
  if (!make_pipe(out_r, out_w) || !make_pipe(err_r, err_w) ||
      (input && !make_pipe(in_r, in_w)))
    return fail(std::string(kKeyringUnavailable) + ": " + errno_text(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input) posix_spawn_file_actions_adddup2(&actions, in_r.get(), 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_w.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, err_w.get(), 2);

  // The child starts with the default handling of SIGPIPE, whatever ours is.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  auto env = child_environment(options.bus_address);
  auto argp = pointers(argv);
  auto envp = pointers(env);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return fail(std::string(kKeyringUnavailable) + ": " + errno_text(rc));

  in_r.reset();
  out_w.reset();
  err_w.reset();

  // A tool that has gone makes the write fail with EPIPE and raise SIGPIPE; the
  // signal is held back for this thread whatever the process's disposition, and
  // the one it raised is taken back below, so the error alone tells.
  SigpipeHeld sigpipe;
  ChildRun run;
  std::string_view pending = input ? *input : std::string_view{};
  if (input && pending.empty()) in_w.reset();
  std::optional<std::string> write_error;
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  bool timed_out = false;

  while (out_r.get() >= 0 || err_r.get() >= 0) {
    pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_r.get() >= 0) { out_i = n; fds[n++] = {out_r.get(), POLLIN, 0}; }
    if (err_r.get() >= 0) { err_i = n; fds[n++] = {err_r.get(), POLLIN, 0}; }
    if (in_w.get() >= 0) { in_i = n; fds[n++] = {in_w.get(), POLLOUT, 0}; }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    int ready = ::poll(fds, n, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int index, Fd& fd, std::string& into) {
      if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) return;
      char buf[4096];
      ssize_t got = ::read(fd.get(), buf, sizeof buf);
      if (got > 0) into.append(buf, static_cast<size_t>(got));
      else if (got == 0 || (errno != EINTR && errno != EAGAIN)) fd.reset();
    };
    drain(out_i, out_r, run.out);
    drain(err_i, err_r, run.err);
    if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = ::write(in_w.get(), pending.data(), pending.size());
      if (put > 0) {
        pending.remove_prefix(static_cast<size_t>(put));
        if (pending.empty()) in_w.reset();
      } else if (put < 0 && errno == EPIPE) {
        run.input_cut_short = true;
        in_w.reset();
      } else if (put < 0 && errno != EINTR && errno != EAGAIN) {
        write_error = errno_text(errno);
        in_w.reset();
      }
    }
  }
  in_w.reset();
  if (timed_out) ::kill(pid, SIGKILL);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(errno_text(errno));
  }
  if (timed_out)
    return fail(std::string(kKeyringUnavailable) + ": the keyring did not answer in time");
  if (write_error) return fail(*write_error);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The tool's complaint without its name in front, on one line.
std::string tool_message(const std::string& err) {
  std::string text(trim_unicode_whitespace(utf8_lossy(err)));
  const std::string prefix = "secret-tool: ";
  if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

class SecretToolKeyring final : public Keyring {
 public:
  explicit SecretToolKeyring(SecretToolOptions o) : options_(std::move(o)) {}

  std::optional<std::string> lookup(const std::string& service,
                                    const std::string& account) override {
    auto run = run_child({options_.tool, "lookup", "service", service, "account", account},
                         options_, std::nullopt);
    if (!run || run->exit_status != 0) return std::nullopt;
    return run->out;
  }

  Status store(const std::string& service, const std::string& account, const std::string& label,
               std::string_view secret) override {
    auto run = run_child({options_.tool, "store", "--label=" + label, "service", service,
                          "account", account},
                         options_, secret);
    if (!run) return run.failure();
    if (run->exit_status != 0 || run->input_cut_short) return fail(kCouldNotSaveToKeyring);
    return {};
  }

  Status clear(const std::string& service, const std::string& account) override {
    auto run = run_child({options_.tool, "clear", "service", service, "account", account},
                         options_, std::nullopt);
    if (!run) return run.failure();
    if (run->exit_status == 0) return {};
    // The tool exits 1 both when nothing matched and when the keyring could
    // not be reached; only the second says anything.
    std::string message = tool_message(run->err);
    if (run->exit_status == 1 && message.empty()) return {};
    if (message.empty()) message = "secret-tool ended with status " + std::to_string(run->exit_status);
    return fail(std::string(kKeyringUnavailable) + ": " + message);
  }

 private:
  SecretToolOptions options_;
};

}  // namespace

std::shared_ptr<Keyring> make_secret_tool_keyring(SecretToolOptions options) {
  return std::make_shared<SecretToolKeyring>(std::move(options));
}

std::shared_ptr<Keyring> keyring() {
  if (auto k = env().keyring) return k;
  static std::shared_ptr<Keyring> real = make_secret_tool_keyring();
  return real;
}

}  // namespace quillbee::platform
