// What the browser's redirect to the loopback helper means, and the small
// page it gets back. Pure: the listener feeds it the request's first line.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quillbee::oauth {

struct CallbackDecision {
  bool is_callback = false;          // false: answer 404 and keep waiting
  std::optional<std::string> code;   // success
  std::string error;                 // otherwise, when is_callback
};

CallbackDecision decide_callback(std::string_view first_line, std::string_view expected_state,
                                 std::string_view label);

// The whole HTTP reply for a callback: the success or failure page.
std::string callback_reply(bool success, std::string_view label);

inline constexpr const char* kNotFoundReply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";

}  // namespace quillbee::oauth
