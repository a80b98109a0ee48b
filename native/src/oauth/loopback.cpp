/*
 * Opens a listening socket on the loopback address and polls it until a browser request proves to
 * be the sign-in callback, a socket call fails or the deadline passes. Ownership of the socket
 * moves from the opener through the waiting task into the accept loop, whose return closes it.
 * Requests that are not the callback get a 404 and the wait goes on.
 */
#include "oauth/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "lib/runtime.h"
#include "lib/utf8.h"
#include "oauth/callback.h"

namespace quillbee::oauth {
namespace {

// A closed browser tab must not end the program: MSG_NOSIGNAL, and a failed
// send is simply ignored.
void send_ignoring_failure(int fd, const std::string& data) {
  size_t off = 0;
  // One send may take only part of the data, so `off` tracks what has gone and the loop sends the
  // rest.
  while (off < data.size()) {
    ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

}  // namespace

Listener& Listener::operator=(Listener&& o) noexcept {
  if (this != &o) {
    // The socket held so far is closed before its number is overwritten, or it would leak. The
    // source is then set to -1 so that just one object closes the descriptor.
    close();
    fd_ = o.fd_;
    port_ = o.port_;
    o.fd_ = -1;
  }
  return *this;
}

void Listener::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second close harmless: the number could by then belong to another open file.
  fd_ = -1;
}

std::string Listener::redirect_uri() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/callback";
}

std::string port_busy_text(int port) {
  return "Couldn’t start the sign-in helper (port " + std::to_string(port) +
         " is busy). Close other Quillbee windows and try again.";
}

Result<Listener> open_sign_in_listener(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(port_busy_text(port));
  // Lets a new attempt bind the port while connections of an earlier sign-in still linger in
  // TIME_WAIT.
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0) {
    ::close(fd);
    return fail(port_busy_text(port));
  }
  socklen_t len = sizeof addr;
  int bound = port;
  // Port 0 asks the kernel to choose, so the real number is read back; redirect_uri() must name
  // the port actually bound.
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) bound = ntohs(addr.sin_port);
  // From here the Listener owns the descriptor, so the failure return below needs no explicit
  // close.
  Listener listener(fd, bound);
  // The accept loop relies on the non-blocking mode: a blocking accept would never get to test the
  // deadline.
  int flags = ::fcntl(listener.fd(), F_GETFL);
  if (flags < 0 || ::fcntl(listener.fd(), F_SETFL, flags | O_NONBLOCK) != 0)
    return fail(std::strerror(errno));
  return listener;
}

Result<std::string> accept_callback(Listener listener, const std::string& expected_state,
                                    const std::string& label, const WaitTiming& timing) {
  const auto deadline = std::chrono::steady_clock::now() + timing.deadline;
  for (;;) {
    int conn = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (std::chrono::steady_clock::now() >= deadline)
          return fail("Timed out waiting for " + label + ". Try connecting again.");
        std::this_thread::sleep_for(timing.poll);
        continue;
      }
      return fail(std::strerror(errno));
    }
    timeval tv{};
    // Split into whole seconds and the remainder in microseconds: 1500 ms gives 1 and 500000.
    tv.tv_sec = timing.receive_timeout.count() / 1000;
    tv.tv_usec = (timing.receive_timeout.count() % 1000) * 1000;
    ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[8192] = {0};
    ssize_t got = ::recv(conn, buf, sizeof buf, 0);
    // A failed or timed-out read counts as empty text, which is no callback, so that connection
    // gets the 404.
    std::string request = utf8_lossy(std::string_view(buf, got > 0 ? static_cast<size_t>(got) : 0));
    std::string first_line = request.substr(0, request.find('\n'));
    CallbackDecision d = decide_callback(first_line, expected_state, label);
    if (!d.is_callback) {
      send_ignoring_failure(conn, kNotFoundReply);
      ::close(conn);
      continue;
    }
    send_ignoring_failure(conn, callback_reply(d.code.has_value(), label));
    ::close(conn);
    if (d.code) return *d.code;
    return fail(d.error);
  }
}

Result<std::string> wait_for_callback(Runtime& runtime, Listener listener,
                                      const std::string& expected_state, const std::string& label,
                                      const WaitTiming& timing) {
  // A Listener can only be moved, so capturing it directly would make the task uncopyable; the
  // shared pointer avoids that. Moving it out again inside the task ties the socket's closing to
  // the end of accept_callback, not to the life of the task.
  auto shared = std::make_shared<Listener>(std::move(listener));
  return runtime.block_on([shared, expected_state, label, timing]() -> Result<std::string> {
    return accept_callback(std::move(*shared), expected_state, label, timing);
  });
}

}  // namespace quillbee::oauth
