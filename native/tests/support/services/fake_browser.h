// Plays the user's browser in sign-in tests: takes the consent address the
// program opens, and answers on the loopback redirect the way the provider
// would after the user approved, declined or something went wrong.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/result.h"

namespace quillbee::testing {

std::string percent_decode(const std::string& s);
// The query parameters of an address, decoded, in order.
std::vector<std::pair<std::string, std::string>> query_pairs(const std::string& url);

class FakeBrowser {
 public:
  enum Mode { kApprove, kDeny, kWrongState, kRefuseToOpen };
  explicit FakeBrowser(Mode mode = kApprove, std::string code = "auth-code-1")
      : mode_(mode), code_(std::move(code)) {}
  ~FakeBrowser();
  // For ServiceSettings::open_browser.
  Status open(const std::string& url);
  std::string last_url();
  std::string param(const std::string& name);
  std::string last_page();  // what the loopback helper answered

 private:
  Mode mode_;
  std::string code_;
  std::mutex mutex_;
  std::string url_;
  std::string page_;
  std::vector<std::thread> threads_;
};

}  // namespace quillbee::testing
