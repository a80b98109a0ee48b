// Shows a provider's consent page with the system's default browser. The
// check is the one every outside link gets: only http and https links open.
#pragma once
#include <string>

#include "lib/result.h"

namespace quillbee::oauth {

inline constexpr const char* kOnlyWebLinks = "Only web links (http/https) can be opened.";

Status open_in_browser(const std::string& url);

}  // namespace quillbee::oauth
