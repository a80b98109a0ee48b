// A loopback HTTP/1.1 stand-in for the outside services: it records every
// request and answers each with whatever the test's handler says. One request
// per connection; the server closes the connection after answering.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillbee::testing {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;
  // The value of the first header with this name (case-insensitive), or "".
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
};

struct CannedReply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::chrono::milliseconds delay{0};  // wait before answering
  bool drop = false;                   // close without answering
  std::vector<std::pair<std::string, std::string>> headers;  // extra reply headers
};

class FakeHttpServer {
 public:
  using Handler = std::function<CannedReply(const RecordedRequest&)>;
  explicit FakeHttpServer(Handler handler = {});
  ~FakeHttpServer();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string base() const;
  void set_handler(Handler h);
  std::vector<RecordedRequest> requests() const;
  size_t request_count() const;

 private:
  void serve();
  void handle(int fd);
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  Handler handler_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::thread> workers_;
  std::thread thread_;
};

// A reply queue: answers the requests in turn, repeating the last one.
FakeHttpServer::Handler replies_in_turn(std::vector<CannedReply> replies);

// Sends one GET to a loopback address and gives the raw response (tests only).
std::string raw_http_get(int port, const std::string& request_text);

}  // namespace quillbee::testing
