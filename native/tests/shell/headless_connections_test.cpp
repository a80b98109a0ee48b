// The headless shell must not keep anything of a connection once the client has
// gone: every way a client can leave (after reading the reply, before reading
// it, halfway through its request, refused for a bad token, without sending a
// byte) must leave the server's open descriptors where they were. The program
// runs with a low descriptor limit, so a leak also shows as a shell that stops
// answering.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_process.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

using testing::HeadlessProcess;

int open_descriptors(int pid) {
  std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(dir.c_str());
  if (!d) return -1;
  int n = 0;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

// Waits for the server to settle below `limit`, for at most a generous bound;
// answers the last count seen.
int descriptors_settling_to(int pid, int limit) {
  int n = open_descriptors(pid);
  for (int i = 0; i < 2400 && n > limit; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    n = open_descriptors(pid);
  }
  return n;
}

// Waits until the server's count has stood still for half a second (for at
// most a generous bound); answers that count.
int descriptors_once_settled(int pid) {
  int n = open_descriptors(pid);
  for (int i = 0, still = 0; i < 2400 && still < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const int now = open_descriptors(pid);
    still = now == n ? still + 1 : 0;
    n = now;
  }
  return n;
}

int connect_to(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A listener that no longer accepts must fail the test, not hang it.
  timeval connect_wait{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connect_wait, sizeof connect_wait);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  // A server that never answers must fail the test, not hang it.
  timeval wait{60, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  return fd;
}

void send_all(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Reads one whole reply (headers and a Content-Length body); answers its
// status line, or "" when the server closed or stalled first.
std::string read_reply(int fd) {
  std::string in;
  char buf[4096];
  size_t header_end = std::string::npos;
  size_t want = 0;
  while (true) {
    if (header_end == std::string::npos) {
      header_end = in.find("\r\n\r\n");
      if (header_end != std::string::npos) {
        auto at = in.find("Content-Length: ");
        want = header_end + 4 +
               (at != std::string::npos && at < header_end ? std::stoul(in.substr(at + 16)) : 0);
      }
    }
    if (header_end != std::string::npos && in.size() >= want) break;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return "";
    in.append(buf, static_cast<size_t>(n));
  }
  return in.substr(0, in.find("\r\n"));
}

std::string command_request(int port, const std::string& token) {
  const std::string body = R"({"sql":"SELECT 1 AS one","params":[]})";
  return "POST /ipc/db_select HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nX-Quillbee-Token: " + token +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

std::string page_request(int port) {
  return "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

enum class Leaving {
  AfterReply,
  RefusedAfterReply,
  PageAfterReply,
  BeforeReply,
  MidRequest,
  Silent
};
constexpr Leaving kWays[] = {Leaving::AfterReply,     Leaving::RefusedAfterReply,
                             Leaving::PageAfterReply, Leaving::BeforeReply,
                             Leaving::MidRequest,     Leaving::Silent};

// One client connection that leaves in the given way; answers the status line
// of the reply it read, or "" when it read none.
std::string one_connection(int port, const std::string& token, Leaving way) {
  int fd = connect_to(port);
  if (fd < 0) return "connect failed";
  std::string status;
  switch (way) {
    case Leaving::AfterReply:
      send_all(fd, command_request(port, token));
      status = read_reply(fd);
      break;
    case Leaving::RefusedAfterReply:
      send_all(fd, command_request(port, "not-the-token"));
      status = read_reply(fd);
      break;
    case Leaving::PageAfterReply:
      send_all(fd, page_request(port));
      status = read_reply(fd);
      break;
    case Leaving::BeforeReply:
      send_all(fd, command_request(port, token));
      break;
    case Leaving::MidRequest:
      send_all(fd, command_request(port, token).substr(0, 40));
      break;
    case Leaving::Silent:
      break;
  }
  close(fd);
  return status;
}

// Lowers this process's descriptor limit for as long as it lives, so that a
// child started meanwhile inherits the lower limit.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(HeadlessConnections, ClosedConnectionsLeaveNoDescriptorsBehind) {
  testing::TempDir tmp;
  std::optional<HeadlessProcess> started;
  {
    DescriptorLimit limit(256);
    started.emplace((tmp / "data").string(), std::map<std::string, std::string>{
                                                 {"QUILLBEE_SHELL_TOKEN", "conn-token"}});
  }
  HeadlessProcess& app = *started;
  ASSERT_TRUE(app.ready()) << app.ready_line();

  // Whatever the first requests open lazily belongs to the baseline.
  for (Leaving way : kWays) one_connection(app.port(), app.token(), way);
  ASSERT_EQ(app.invoke("app_info").status, 200);
  const int before = descriptors_once_settled(app.pid());
  ASSERT_GT(before, 0);

  // Every reply that was read must have been the right one.
  constexpr int kConnections = 2000;
  int expected_replies = 0, right_replies = 0;
  for (int i = 0; i < kConnections; ++i) {
    Leaving way = kWays[i % std::size(kWays)];
    std::string status = one_connection(app.port(), app.token(), way);
    const char* expected = way == Leaving::RefusedAfterReply ? "HTTP/1.1 403 Forbidden"
                           : way == Leaving::AfterReply || way == Leaving::PageAfterReply
                               ? "HTTP/1.1 200 OK"
                               : "";
    if (*expected == 0) continue;
    ++expected_replies;
    // A shell that ran out of descriptors answers nothing more: stop there.
    if (status != expected) break;
    ++right_replies;
  }
  EXPECT_EQ(right_replies, expected_replies);

  // A small constant allowance for connections the server is still winding up.
  constexpr int kSlack = 6;
  EXPECT_LE(descriptors_settling_to(app.pid(), before + kSlack), before + kSlack);
  EXPECT_EQ(app.invoke("app_info").status, 200);
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

// More idle connections than the program has descriptors: the shell must go on
// answering while they are open (it closes the oldest idle ones to make room)
// and after they have all gone (a listener that gave up after one failed
// accept would never answer again).
TEST(HeadlessConnections, IdleConnectionsBeyondTheDescriptorLimitDoNotStopTheShell) {
  testing::TempDir tmp;
  std::optional<HeadlessProcess> started;
  {
    DescriptorLimit limit(64);
    started.emplace((tmp / "data").string(), std::map<std::string, std::string>{
                                                 {"QUILLBEE_SHELL_TOKEN", "idle-token"}});
  }
  HeadlessProcess& app = *started;
  ASSERT_TRUE(app.ready()) << app.ready_line();

  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) {
    int fd = connect_to(app.port());
    if (fd < 0) break;
    idle.push_back(fd);
  }
  EXPECT_EQ(one_connection(app.port(), app.token(), Leaving::AfterReply), "HTTP/1.1 200 OK");
  for (int fd : idle) close(fd);
  EXPECT_EQ(one_connection(app.port(), app.token(), Leaving::AfterReply), "HTTP/1.1 200 OK");
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

// A connection that never sends its request is closed by the shell.
TEST(HeadlessConnections, ConnectionThatSendsNothingIsClosed) {
  testing::TempDir tmp;
  HeadlessProcess app((tmp / "data").string());
  ASSERT_TRUE(app.ready()) << app.ready_line();
  int fd = connect_to(app.port());
  ASSERT_GE(fd, 0);
  timeval wait{120, 0};  // far beyond the shell's own wait
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char byte;
  EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "the shell should have ended the connection";
  close(fd);
}

// Requests that will not be served are answered from their headers alone: the
// client sends none of the body it announced and still gets its answer.
TEST(HeadlessConnections, RefusalsComeBeforeTheBody) {
  testing::TempDir tmp;
  HeadlessProcess app((tmp / "data").string(), {{"QUILLBEE_SHELL_TOKEN", "body-token"}});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(app.port()) + "\r\n";
  const std::string raw = "Content-Type: application/octet-stream\r\n";
  const std::string json = "Content-Type: application/json\r\n";
  const std::string token = "X-Quillbee-Token: body-token\r\n";
  const std::string gigabyte = "Content-Length: 1073741824\r\n\r\n";
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  } cases[] = {
      {"no token", "POST /ipc/sync_replace HTTP/1.1\r\n" + host + raw + gigabyte,
       "HTTP/1.1 403 Forbidden"},
      {"foreign host",
       "POST /ipc/sync_replace HTTP/1.1\r\nHost: example.com\r\n" + token + raw + gigabyte,
       "HTTP/1.1 403 Forbidden"},
      {"database file over the limit", "POST /ipc/sync_replace HTTP/1.1\r\n" + host + token + raw +
                                           "Content-Length: 536870913\r\n\r\n",
       "HTTP/1.1 413 Request Entity Too Large"},
      {"arguments over the limit", "POST /ipc/db_select HTTP/1.1\r\n" + host + token + json +
                                       "Content-Length: 67108865\r\n\r\n",
       "HTTP/1.1 413 Request Entity Too Large"},
      {"no length", "POST /ipc/db_select HTTP/1.1\r\n" + host + token + json +
                        "Transfer-Encoding: chunked\r\n\r\n",
       "HTTP/1.1 411 Length Required"},
  };
  for (const Case& c : cases) {
    int fd = connect_to(app.port());
    ASSERT_GE(fd, 0);
    send_all(fd, c.request);
    EXPECT_EQ(read_reply(fd), c.status) << c.what;
    close(fd);
  }
  EXPECT_EQ(app.invoke("app_info").status, 200);
}

}  // namespace
}  // namespace quillbee
