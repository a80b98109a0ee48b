/*
 * One thread accepts connections on a port the system chose and hands each to a worker thread of
 * its own. The worker reads a single request, records it, asks the current handler for a reply,
 * then waits, answers or drops the connection as that reply says. The mutex covers the handler and
 * the recorded requests, which tests may change or read while workers run. A stop flag, polled by
 * both kinds of thread, ends them before the destructor closes the listening socket.
 */
#include "fake_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace quillbee::testing {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// send() may take only part of the data, so the offset advances until all is out. MSG_NOSIGNAL
// turns a closed peer into an error instead of a SIGPIPE that would end the test process.
void send_all(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return v;
  return "";
}

// Tells a missing header from an empty one, which header() reports alike as "".
bool RecordedRequest::has_header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return true;
  return false;
}

FakeHttpServer::FakeHttpServer(Handler handler) : handler_(std::move(handler)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one, so servers in parallel tests don't collide;
  // getsockname reads the choice back.
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0)
    throw std::runtime_error("fake server: cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, when the socket is listening and port_ is set. A client that connects before the
  // thread runs waits in the backlog.
  thread_ = std::thread([this] { serve(); });
}

FakeHttpServer::~FakeHttpServer() {
  stop_ = true;
  // The accepting thread is joined first because it alone adds to workers_; after that the list
  // can be walked without a lock.
  thread_.join();
  for (auto& w : workers_) w.join();
  ::close(listen_fd_);
}

std::string FakeHttpServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeHttpServer::set_handler(Handler h) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(h);
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t FakeHttpServer::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void FakeHttpServer::serve() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 20 ms timeout bounds how long a stop goes unnoticed while no client connects.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    workers_.emplace_back([this, fd] { handle(fd); });
  }
}

void FakeHttpServer::handle(int fd) {
  std::string data;
  char buf[65536];
  size_t header_end = std::string::npos;
  size_t content_length = 0;
  RecordedRequest req;
  // A client that never completes its request holds the worker for about ten seconds at most.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) {
      if (stop_) break;
      continue;
    }
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (header_end == std::string::npos) {
      // Searches everything received so far, so a blank line split across two reads is still
      // found.
      header_end = data.find("\r\n\r\n");
      if (header_end != std::string::npos) {
        std::string head = data.substr(0, header_end);
        size_t line_end = head.find("\r\n");
        std::string first = head.substr(0, line_end);
        // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
        // from 4, "/a?b=1".
        size_t s1 = first.find(' '), s2 = first.rfind(' ');
        req.method = first.substr(0, s1);
        req.target = first.substr(s1 + 1, s2 - s1 - 1);
        size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
        while (pos < head.size()) {
          size_t e = head.find("\r\n", pos);
          // The last header line has no line break left in head, so it ends where head does.
          if (e == std::string::npos) e = head.size();
          std::string line = head.substr(pos, e - pos);
          size_t colon = line.find(':');
          if (colon != std::string::npos) {
            std::string v = line.substr(colon + 1);
            while (!v.empty() && v.front() == ' ') v.erase(0, 1);
            req.headers.emplace_back(line.substr(0, colon), v);
          }
          pos = e + 2;
        }
        std::string cl = req.header("content-length");
        content_length = cl.empty() ? 0 : std::stoul(cl);
      }
    }
    // The 4 counts the blank line's "\r\n\r\n": with header_end at 60 and a 5-byte body, the
    // request is complete at 69 bytes.
    if (header_end != std::string::npos && data.size() >= header_end + 4 + content_length) break;
  }
  // A connection closed or timed out before its headers ended is neither recorded nor answered.
  if (header_end == std::string::npos) {
    ::close(fd);
    return;
  }
  req.body = data.substr(header_end + 4, content_length);
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the reply is made, so delayed and dropped requests count too.
    requests_.push_back(req);
    // The handler is copied out and called without the lock, so it may call requests() or
    // set_handler() itself. Several workers can run it at once, so state it shares needs its own
    // guard.
    handler = handler_;
  }
  CannedReply reply = handler ? handler(req) : CannedReply{};
  if (reply.delay.count() > 0) {
    auto until = std::chrono::steady_clock::now() + reply.delay;
    // Sleeps in short steps so that a long delay doesn't hold up the destructor.
    while (!stop_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!reply.drop) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                      "\r\nContent-Type: " + reply.content_type +
                      "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                      "\r\nConnection: close\r\n";
    // Extra headers are added after the standard ones and don't replace them.
    for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
    out += "\r\n" + reply.body;
    send_all(fd, out);
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

FakeHttpServer::Handler replies_in_turn(std::vector<CannedReply> replies) {
  // The counter is shared because the server copies the handler for each request; all copies must
  // advance the same one.
  auto state = std::make_shared<std::pair<std::mutex, size_t>>();
  return [replies = std::move(replies), state](const RecordedRequest&) {
    std::lock_guard lock(state->first);
    // With two replies the indexes run 0, 1, 1 and so on. The list must hold at least one reply,
    // as size() - 1 wraps around when it is empty.
    size_t i = std::min(state->second, replies.size() - 1);
    state->second++;
    return replies[i];
  };
}

std::string raw_http_get(int port, const std::string& request_text) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return "";
  }
  send_all(fd, request_text);
  std::string out;
  char buf[4096];
  // Reads until the server closes the connection or stays silent for 10 seconds, then returns
  // whatever arrived. An empty string can also mean that the connection failed.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace quillbee::testing
