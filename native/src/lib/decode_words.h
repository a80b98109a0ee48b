// The JSON decoder's words for a value of the wrong type, shared by every
// decoder of records (command arguments, AI requests, calendar operations) so
// the interface sees one phrasing: "invalid type: …, expected …".
#pragma once
#include <string>

#include "lib/json.h"

namespace quillbee {

// e.g. "invalid type: integer `5`, expected a string".
std::string invalid_type(const Json& got, const std::string& expected);
// e.g. "integer `5`", "string \"x\"", "sequence".
std::string describe_unexpected(const Json& v);

}  // namespace quillbee
