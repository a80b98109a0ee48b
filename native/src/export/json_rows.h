// A table's rows written straight into the export document as pretty JSON,
// value for value what the SQL commands' row reader answers (integers and
// finite reals as numbers in the JSON library's form, text with invalid UTF-8
// replaced, NULL, blobs and non-finite reals as null, keys in byte order with
// the rightmost of same-named columns winning) and laid out as the library's
// two-space dump would lay them out. Writing the text directly, instead of
// building JSON values and dumping them, keeps a large export to one pass
// over the rows and one growing buffer.
#pragma once
#include <sqlite3.h>

#include <string>

#include "lib/result.h"

namespace quillbee::exports {

// Appends the array of rows of `sql` (no parameters) as a value nested at
// level `depth` of the document.
Status append_rows_pretty(std::string& out, sqlite3* db, const std::string& sql, int depth);

}  // namespace quillbee::exports
