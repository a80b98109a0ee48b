// Two JSON flavours: `Json` keeps object keys sorted (rows, exports, request
// bodies built from maps) and `OrderedJson` keeps insertion order (reply
// records, whose key order is part of the contract).
#pragma once
#include <nlohmann/json.hpp>

namespace quillbee {
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
}  // namespace quillbee
