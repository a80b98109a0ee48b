#include "lib/json_nesting.h"

namespace quillbee {

std::optional<DeepNesting> find_nesting_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool top_is_object = false;
  // The last string closed directly inside the top-level object, and the
  // member it named once a colon followed it.
  std::string_view last_string;
  std::optional<std::string_view> member;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t start = i + 1;
      std::size_t end = start;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      if (end >= text.size()) return std::nullopt;  // unterminated: nothing more opens
      if (depth == 1) last_string = text.substr(start, end - start);
      i = end;
    } else if (c == ':') {
      if (depth == 1 && top_is_object) member = last_string;
    } else if (c == ',') {
      if (depth == 1) member.reset();
    } else if (c == '[' || c == '{') {
      if (depth == 0) top_is_object = c == '{';
      if (++depth > limit) return DeepNesting{depth > 1 ? member : std::nullopt};
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
      if (depth == 0) member.reset();
    }
  }
  return std::nullopt;
}

}  // namespace quillbee
