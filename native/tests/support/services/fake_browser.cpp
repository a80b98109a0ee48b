/*
 * Pulls the redirect port and state out of the consent address and calls that port from a
 * background thread, so open() returns before the callback is answered. The mode picks which
 * callback is sent. The mutex guards the address and the page, which the test and the background
 * threads both touch.
 */
#include "fake_browser.h"

#include "fake_http_server.h"

namespace quillbee::testing {

// In "a%2Fb" the two digits after the percent sign become "/" and the index skips them. A percent
// sign without two characters after it is copied as it stands, and so is a plus sign.
std::string percent_decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> query_pairs(const std::string& url) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t q = url.find('?');
  if (q == std::string::npos) return out;
  std::string rest = url.substr(q + 1);
  size_t pos = 0;
  // "?a=1&b" gives ("a", "1") and ("b", ""). The <= lets a trailing "&" yield one last empty pair.
  while (pos <= rest.size()) {
    size_t amp = rest.find('&', pos);
    std::string piece = rest.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    size_t eq = piece.find('=');
    out.emplace_back(percent_decode(piece.substr(0, eq)),
                     eq == std::string::npos ? "" : percent_decode(piece.substr(eq + 1)));
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return out;
}

FakeBrowser::~FakeBrowser() {
  for (auto& t : threads_) t.join();
}

Status FakeBrowser::open(const std::string& url) {
  {
    // Recorded before the refusal check, so last_url() works in every mode. The lock ends with
    // this block because param() takes it again.
    std::lock_guard lock(mutex_);
    url_ = url;
  }
  if (mode_ == kRefuseToOpen) return fail("No browser is available.");
  std::string state = param("state");
  std::string redirect = param("redirect_uri");
  int port = std::stoi(redirect.substr(std::string("http://127.0.0.1:").size()));
  std::string target;
  switch (mode_) {
    case kApprove: target = "/callback?code=" + code_ + "&state=" + state; break;
    case kDeny: target = "/callback?error=access_denied&state=" + state; break;
    case kWrongState: target = "/callback?code=" + code_ + "&state=not-" + state; break;
    default: break;
  }
  std::lock_guard lock(mutex_);
  threads_.emplace_back([this, port, target] {
    // The browser asks for its icon first; the helper must keep waiting.
    raw_http_get(port, "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::string page = raw_http_get(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::lock_guard inner(mutex_);
    page_ = page;
  });
  return {};
}

std::string FakeBrowser::last_url() {
  std::lock_guard lock(mutex_);
  return url_;
}

std::string FakeBrowser::param(const std::string& name) {
  for (auto& [k, v] : query_pairs(last_url()))
    if (k == name) return v;
  return "";
}

std::string FakeBrowser::last_page() {
  // Joined before locking, since each thread needs the mutex to store its page; holding it here
  // would deadlock. Clearing the list keeps the destructor from joining twice.
  for (auto& t : threads_) t.join();
  threads_.clear();
  std::lock_guard lock(mutex_);
  return page_;
}

}  // namespace quillbee::testing
