// CSV for spreadsheets: UTF-8 with a byte-order mark, a header line, one line
// per row, every line ending in a line feed; cells quoted only when needed.
#pragma once
#include <string>
#include <vector>

#include "lib/json.h"

namespace quillbee::exports {

// A cell: empty for null, the text itself for a string, the JSON text for a
// number; quoted (inner quotes doubled) when it holds , " LF or CR.
std::string csv_cell(const Json& value);

// The whole file: byte-order mark, header (names as they are), rows in order,
// each row's cells taken by header name.
std::string csv_document(const std::vector<std::string>& header, const std::vector<Json>& rows);

}  // namespace quillbee::exports
