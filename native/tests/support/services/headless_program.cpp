/*
 * Runs the program as a child process and talks to it over loopback HTTP. start() builds the
 * environment, forks, and learns the port from the child's first output line. call() then posts to
 * that port with the same token the child received through its environment. The destructor ends
 * the child, including when start() gives up after the fork.
 */
#include "headless_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "net/http_client.h"

extern char** environ;

namespace quillbee::testing {

std::unique_ptr<HeadlessProgram> HeadlessProgram::start(const std::string& data_dir,
                                                        const std::vector<std::string>& extra_env,
                                                        std::string* why_not) {
  auto p = std::unique_ptr<HeadlessProgram>(new HeadlessProgram());
  std::vector<std::string> env = {"QUILLBEE_DATA_DIR=" + data_dir,
                                  "QUILLBEE_SHELL_TOKEN=" + p->token_};
  for (const auto& e : extra_env) env.push_back(e);
  // The compared prefix includes the '=', so an entry HOME=/a replaces the inherited HOME=/b but
  // leaves HOMEPAGE=x alone.
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& o : env)
      if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  std::vector<std::string> argv = {QUILLBEE_BINARY, "--headless", "--port", "0"};
  std::vector<char*> a, e;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  for (auto& s : env) e.push_back(s.data());
  e.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *why_not = "pipe failed";
    return nullptr;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::execve(a[0], a.data(), e.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // Stored before the failure return below, so that dropping p there stops and reaps the child.
  p->pid_ = pid;
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The 100 ms poll lets the deadline be checked while the child is silent; a read without a byte
  // means its output was closed.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd pf{fds[0], POLLIN, 0};
    if (::poll(&pf, 1, 100) <= 0) continue;
    char c;
    if (::read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    line += c;
  }
  ::close(fds[0]);
  const std::string marker = "listening on http://127.0.0.1:";
  auto at = line.find(marker);
  if (at == std::string::npos) {
    *why_not = "the program did not start: " + line;
    return nullptr;
  }
  p->port_ = std::atoi(line.c_str() + at + marker.size());
  return p;
}

HeadlessProgram::~HeadlessProgram() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // Up to 500 waits of 10 ms give about 5 s for a clean exit before SIGKILL.
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

ProgramAnswer HeadlessProgram::call(const std::string& command, const std::string& json_body) {
  net::HttpClient client;
  net::HttpRequest r;
  r.method = "POST";
  r.url = "http://127.0.0.1:" + std::to_string(port_) + "/ipc/" + command;
  r.headers = {{"X-Quillbee-Token", token_}, {"Content-Type", "application/json"}};
  r.body = json_body;
  r.timeout = std::chrono::seconds(30);
  auto out = client.send(r);
  // Status 0 means that no HTTP answer came; the body then holds the client's error text.
  if (!out.ok()) return ProgramAnswer{0, out.error.text};
  return ProgramAnswer{out.response->status, out.response->body};
}

}  // namespace quillbee::testing
