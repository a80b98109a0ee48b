// The wording follows the conventional JSON-decoder phrasing that the
// interface already shows to users.
#include "lib/decode_words.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quillbee {
namespace {

// Finds the shortest text that reads back as the same double. Seventeen significant digits are
// enough for any finite value, so the loop always ends on an exact match: 0.1 stops at one digit.
std::string float_text(double d) {
  if (!std::isfinite(d)) return d > 0 ? "inf" : (d < 0 ? "-inf" : "NaN");
  char buf[40];
  for (int prec = 1; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  std::string s = buf;
  // Keeps a whole float distinct from an integer: 5.0 prints as "5" and becomes "5.0", while
  // "1e+20" stays as it is.
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

std::string describe_unexpected(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    // The parser stores non-negative integers as unsigned, so both integer cases share one
    // wording.
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(v.get<double>()) + "`";
    // Dumping adds the quotes and escapes control characters.
    case Json::value_t::string: return "string " + Json(v.get<std::string>()).dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

std::string invalid_type(const Json& got, const std::string& expected) {
  return "invalid type: " + describe_unexpected(got) + ", expected " + expected;
}

}  // namespace quillbee
