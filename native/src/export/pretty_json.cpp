/*
 * Re-lays compact JSON in one pass over its characters, tracking only the nesting level and
 * whether it is inside a string. It does not validate the input.
 */
#include "export/pretty_json.h"

namespace quillbee::exports {
namespace {

void new_line(std::string& out, int level) {
  out += '\n';
  out.append(static_cast<size_t>(level) * 2, ' ');
}

}  // namespace

void append_pretty(std::string& out, std::string_view compact, int depth) {
  out.reserve(out.size() + compact.size() + compact.size() / 2);
  int level = depth;
  bool in_string = false, escaped = false;
  for (size_t i = 0; i < compact.size(); ++i) {
    char c = compact[i];
    if (in_string) {
      out += c;
      // The character after a backslash never ends the string: \" continues it, while in \\" the
      // second backslash is the escaped one and the quote closes.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        out += c;
        break;
      case '{':
      case '[': {
        char close = c == '{' ? '}' : ']';
        out += c;
        // Both brackets of an empty container are consumed here, so the closing cases below see
        // only non-empty ones and the level stays balanced.
        if (i + 1 < compact.size() && compact[i + 1] == close) {
          out += close;
          ++i;
        } else {
          new_line(out, ++level);
        }
        break;
      }
      case '}':
      case ']':
        new_line(out, --level);
        out += c;
        break;
      case ',':
        out += ',';
        new_line(out, level);
        break;
      case ':':
        out += ": ";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace quillbee::exports
