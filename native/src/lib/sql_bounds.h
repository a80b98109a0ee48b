// What one SQL statement of the program's connection may do. The statement
// time limit is checked between the engine's steps, and one function call is
// one step: SQLite's own instr, replace and two-argument trim compare every
// position of one text with the whole of another, so on long texts a single
// call ran for minutes and nothing could stop it. The connection therefore
// gets the engine's length limits, chosen far above any real data, and
// versions of those functions that take time in proportion to their input.
// With them the slowest single call left, LIKE or GLOB with the longest
// pattern over the longest text (about 5 s on a desktop machine), stays well
// inside the time limit.
#pragma once
#include <sqlite3.h>

#include <cstddef>

#include "lib/result.h"

namespace quillbee {

// The longest text or blob a value, a bound parameter or a row may hold. A
// long note is a few hundred kilobytes; a stored material's text is read from
// its file, never kept in the database.
inline constexpr int kLongestSqlValue = 8 << 20;  // 8 MiB
// The longest statement text. The interface's statements are a few hundred
// bytes; their values travel as parameters.
inline constexpr int kLongestSqlText = 8 << 20;  // 8 MiB
// The longest LIKE or GLOB pattern. A search box's text, escaped, is far
// shorter; time per call grows with pattern length times text length.
inline constexpr int kLongestLikePattern = 500;

// Sets the limits above and installs the linear instr, replace and trim
// (the two-argument forms of trim, ltrim and rtrim; the one-argument forms
// only remove blanks and are linear already).
Status apply_statement_bounds(sqlite3* db);

}  // namespace quillbee
