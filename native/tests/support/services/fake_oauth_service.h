// A loopback stand-in for a service signed in to with OAuth: its token endpoint
// and its API answer from queues of their own (the last answer repeats), so a
// test can script the token refreshes apart from the calls they authorise.
#pragma once
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fake_http_server.h"

namespace quillbee::testing {

class FakeOAuthService {
 public:
  explicit FakeOAuthService(std::string token_path)
      : token_path_(std::move(token_path)), server_([this](const RecordedRequest& r) {
          std::lock_guard lock(mutex_);
          auto& q = r.target == token_path_ ? token_ : api_;
          if (q.empty()) return CannedReply{500, "{}"};
          CannedReply reply = q.front();
          if (q.size() > 1) q.pop_front();
          return reply;
        }) {}
  void token(std::vector<CannedReply> replies) {
    std::lock_guard lock(mutex_);
    token_.assign(replies.begin(), replies.end());
  }
  void api(std::vector<CannedReply> replies) {
    std::lock_guard lock(mutex_);
    api_.assign(replies.begin(), replies.end());
  }
  std::vector<RecordedRequest> requests(bool token_endpoint) const {
    std::vector<RecordedRequest> out;
    for (auto& r : server_.requests())
      if ((r.target == token_path_) == token_endpoint) out.push_back(r);
    return out;
  }
  std::string base() const { return server_.base(); }

 private:
  const std::string token_path_;
  std::mutex mutex_;
  std::deque<CannedReply> token_, api_;
  FakeHttpServer server_;  // last: it calls back into the members above
};

}  // namespace quillbee::testing
