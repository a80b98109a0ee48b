// A small HTTPS client over libcurl for the connected services. It refuses
// every address that is not https (plain http is accepted for 127.0.0.1 only,
// where the test stand-ins listen), never follows a redirect, so a key header
// cannot be carried to another host, always verifies the peer and its name,
// and logs nothing.
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillbee::net {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent in this order, after the client's own Host and Accept lines.
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  std::chrono::milliseconds timeout{30000};
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

enum class HttpErrorKind {
  kTimeout,     // no complete answer within the time-out
  kConnect,     // the host could not be resolved or reached
  kRefusedUrl,  // the address is not one this client may talk to
  kOther,
};

struct HttpError {
  HttpErrorKind kind = HttpErrorKind::kOther;
  std::string text;  // the transport's own description, never a header or body
};

struct HttpOutcome {
  std::optional<HttpResponse> response;
  HttpError error;  // meaningful only when there is no response
  bool ok() const { return response.has_value(); }
};

// https anywhere, or http on 127.0.0.1 with no user part.
bool is_allowed_url(const std::string& url);

// One client; the connection may be reused for the requests it sends.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Whether the underlying handle could be made.
  bool valid() const;
  HttpOutcome send(const HttpRequest& request);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillbee::net
