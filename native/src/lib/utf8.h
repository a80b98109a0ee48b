// Text that reaches the interface must be valid UTF-8: anything else (path
// bytes, stored text) is converted the lossy way, one U+FFFD per maximal
// invalid subsequence, so a stray byte can never break a JSON reply.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace quillbee {

bool is_valid_utf8(std::string_view s);
std::string utf8_lossy(std::string_view s);
std::string path_text(const std::filesystem::path& p);
// path_text for a message: a path longer than a screen line can show keeps
// its beginning and its end around "…", so a reply never echoes megabytes.
std::string path_in_message(const std::filesystem::path& p);
std::string text_in_message(std::string_view text);
// Trims Unicode White_Space from both ends (input must be valid UTF-8).
std::string_view trim_unicode_whitespace(std::string_view s);
bool is_unicode_whitespace(char32_t c);

}  // namespace quillbee
