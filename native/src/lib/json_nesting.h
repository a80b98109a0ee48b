// How deeply a JSON text nests arrays and objects, found by one pass over the
// text without building anything. The JSON library parses and copies values
// recursively, so input from outside is measured with this before it is
// parsed.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillbee {

struct DeepNesting {
  // The member of the top-level object in which the nesting goes too deep, as
  // written between its quotes (escapes left as they are); none when it is
  // not inside a member of a top-level object.
  std::optional<std::string_view> member;
};

// Where the text first opens more than `limit` arrays and objects at once;
// nothing when it never does. Brackets inside strings do not count. Text that
// is not JSON is measured all the same (its parse fails later anyway).
std::optional<DeepNesting> find_nesting_deeper_than(std::string_view text, std::size_t limit);

}  // namespace quillbee
