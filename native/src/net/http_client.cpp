#include "net/http_client.h"

#include <fcntl.h>
#include <sys/socket.h>

#include "net/curl_library.h"

namespace quillbee::net {
namespace {

// Replies are small JSON documents; this bound keeps a misbehaving server
// from exhausting memory.
constexpr size_t kMaxReplyBytes = 64u << 20;

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::string*>(user);
  size_t n = size * count;
  if (out->size() + n > kMaxReplyBytes) return 0;
  out->append(data, n);
  return n;
}

// Sockets are made close-on-exec so that a browser or helper started later
// never inherits a connection.
curl_socket_t open_socket(void*, curlsocktype, struct curl_sockaddr* a) {
  return socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
}

struct UrlParts {
  std::string scheme, host, user;
  bool ok = false;
};

// Without the library no address can be read, and none is allowed.
UrlParts parse_url(const std::string& url) {
  UrlParts p;
  const CurlLibrary* curl = curl_library();
  if (!curl) return p;
  CURLU* h = curl->url();
  if (!h) return p;
  if (curl->url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* part = nullptr;
    if (curl->url_get(h, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
      p.scheme = part;
      curl->free(part);
    }
    part = nullptr;
    if (curl->url_get(h, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
      p.host = part;
      curl->free(part);
    }
    part = nullptr;
    if (curl->url_get(h, CURLUPART_USER, &part, 0) == CURLUE_OK) {
      p.user = part ? part : "";
      curl->free(part);
      if (p.user.empty()) p.user = "@";  // an empty user part is still a user part
    }
    p.ok = !p.scheme.empty() && !p.host.empty();
  }
  curl->url_cleanup(h);
  return p;
}

}  // namespace

bool is_allowed_url(const std::string& url) {
  // Only the plain forms are accepted, before any parser sees the text.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://127.0.0.1:", 0) != 0) return false;
  UrlParts p = parse_url(url);
  if (!p.ok || !p.user.empty()) return false;
  if (p.scheme == "https") return true;
  return p.scheme == "http" && p.host == "127.0.0.1";
}

struct HttpClient::Impl {
  const CurlLibrary* lib = nullptr;
  CURL* curl = nullptr;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  impl_->lib = curl_library();
  if (impl_->lib) impl_->curl = impl_->lib->easy_init();
}

HttpClient::~HttpClient() {
  if (impl_->curl) impl_->lib->easy_cleanup(impl_->curl);
}

bool HttpClient::valid() const { return impl_->curl != nullptr; }

HttpOutcome HttpClient::send(const HttpRequest& request) {
  HttpOutcome outcome;
  if (!impl_->curl) {
    outcome.error = {HttpErrorKind::kOther, "The HTTP client could not be created."};
    return outcome;
  }
  if (!is_allowed_url(request.url)) {
    outcome.error = {HttpErrorKind::kRefusedUrl, "That address is not allowed."};
    return outcome;
  }
  // A value with a line break would smuggle extra header lines into the request.
  for (const auto& [name, value] : request.headers) {
    if ((name + value).find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      outcome.error = {HttpErrorKind::kOther, "A request header held a line break."};
      return outcome;
    }
  }
  const CurlLibrary& curl = *impl_->lib;
  CURL* c = impl_->curl;
  curl.easy_reset(c);
  char errbuf[CURL_ERROR_SIZE] = {0};
  std::string body;
  const bool https = request.url.rfind("https://", 0) == 0;

  curl.easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
  curl.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1");
  curl.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl.easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl.easy_setopt(c, CURLOPT_WRITEDATA, &body);
  curl.easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, open_socket);
  curl.easy_setopt(c, CURLOPT_USERAGENT, "Quillbee");

  if (request.method == "GET") {
    curl.easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "POST" && request.body) {
    curl.easy_setopt(c, CURLOPT_POST, 1L);
  } else {
    curl.easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.body) {
    curl.easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
    curl.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }

  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers)
    headers = curl.slist_append(headers, (name + ": " + value).c_str());
  // No 100-continue round trip: the body goes out with the request.
  headers = curl.slist_append(headers, "Expect:");
  curl.easy_setopt(c, CURLOPT_HTTPHEADER, headers);

  CURLcode rc = curl.easy_perform(c);
  curl.slist_free_all(headers);
  // The buffers above go out of scope; nothing of this request may stay behind.
  curl.easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl.easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);

  if (rc != CURLE_OK) {
    HttpErrorKind kind = HttpErrorKind::kOther;
    if (rc == CURLE_OPERATION_TIMEDOUT) kind = HttpErrorKind::kTimeout;
    else if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
             rc == CURLE_COULDNT_RESOLVE_PROXY)
      kind = HttpErrorKind::kConnect;
    std::string text = errbuf[0] ? errbuf : curl.easy_strerror(rc);
    outcome.error = {kind, text};
    return outcome;
  }
  long status = 0;
  curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  outcome.response = HttpResponse{status, std::move(body)};
  return outcome;
}

}  // namespace quillbee::net
