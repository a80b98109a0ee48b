// Pretty printing of compact JSON text, laid out exactly as the JSON
// library's two-space dump lays out the same value (empty arrays and objects
// stay "[]" and "{}"), without building the value in memory first: a large
// export is mostly rows, and re-reading them into a tree costs several times
// what reading them from the database does.
#pragma once
#include <string>
#include <string_view>

namespace quillbee::exports {

// Appends `compact` (JSON without white space outside strings) re-laid out as
// if it began at nesting level `depth`.
void append_pretty(std::string& out, std::string_view compact, int depth);

}  // namespace quillbee::exports
