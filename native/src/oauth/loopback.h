// The one-shot listener on 127.0.0.1 that receives the browser's redirect
// at the end of a sign-in. It exists only while a sign-in waits: it is closed
// on every way out, so the next attempt can bind the port at once.
#pragma once
#include <chrono>
#include <string>

#include "lib/result.h"

namespace quillbee {
class Runtime;
}

namespace quillbee::oauth {

class Listener {
 public:
  Listener() = default;
  explicit Listener(int fd, int port) : fd_(fd), port_(port) {}
  Listener(Listener&& o) noexcept : fd_(o.fd_), port_(o.port_) { o.fd_ = -1; }
  Listener& operator=(Listener&& o) noexcept;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() { close(); }
  int fd() const { return fd_; }
  int port() const { return port_; }  // the bound port (useful when 0 was asked)
  void close();
  // "http://127.0.0.1:{port}/callback"
  std::string redirect_uri() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct WaitTiming {
  std::chrono::milliseconds deadline{180000};
  std::chrono::milliseconds poll{200};
  std::chrono::milliseconds receive_timeout{5000};
};

std::string port_busy_text(int port);

// Binds 127.0.0.1:{port} (never all interfaces), non-blocking and close-on-exec.
Result<Listener> open_sign_in_listener(int port);

// Waits for the callback and answers it; the listener is closed on return.
Result<std::string> accept_callback(Listener listener, const std::string& expected_state,
                                    const std::string& label, const WaitTiming& timing);

// accept_callback as one task of the blocking pool.
Result<std::string> wait_for_callback(Runtime& runtime, Listener listener,
                                      const std::string& expected_state, const std::string& label,
                                      const WaitTiming& timing);

}  // namespace quillbee::oauth
