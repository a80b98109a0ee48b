// The functions answer exactly what SQLite's own do (the same treatment of
// NULL, numbers, blobs and character boundaries); only the search differs:
// glibc's memmem is linear in its input, where SQLite compares the whole
// needle at every position.
#include "lib/sql_bounds.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/sqlite.h"

namespace quillbee {
namespace {

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

const unsigned char* find_bytes(const unsigned char* hay, std::size_t hay_size,
                                const unsigned char* needle, std::size_t needle_size) {
  if (needle_size > hay_size) return nullptr;
  return static_cast<const unsigned char*>(::memmem(hay, hay_size, needle, needle_size));
}

// instr(X, Y): the 1-based position of the first Y in X, in characters for
// texts and bytes for two blobs; 0 when absent; NULL when either is NULL.
void instr_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int hay_type = sqlite3_value_type(argv[0]);
  const int needle_type = sqlite3_value_type(argv[1]);
  if (hay_type == SQLITE_NULL || needle_type == SQLITE_NULL) return;
  sqlite3_value* hay_copy = nullptr;
  sqlite3_value* needle_copy = nullptr;
  const unsigned char* hay;
  const unsigned char* needle;
  bool text = true;
  if (hay_type == SQLITE_BLOB && needle_type == SQLITE_BLOB) {
    hay = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
    needle = static_cast<const unsigned char*>(sqlite3_value_blob(argv[1]));
    text = false;
  } else if (hay_type != SQLITE_BLOB && needle_type != SQLITE_BLOB) {
    hay = sqlite3_value_text(argv[0]);
    needle = sqlite3_value_text(argv[1]);
  } else {
    // One blob and one text: both compared as text, without changing the
    // arguments themselves.
    hay_copy = sqlite3_value_dup(argv[0]);
    needle_copy = sqlite3_value_dup(argv[1]);
    hay = hay_copy ? sqlite3_value_text(hay_copy) : nullptr;
    needle = needle_copy ? sqlite3_value_text(needle_copy) : nullptr;
  }
  const auto hay_size = static_cast<std::size_t>(sqlite3_value_bytes(hay_copy ? hay_copy : argv[0]));
  const auto needle_size =
      static_cast<std::size_t>(sqlite3_value_bytes(needle_copy ? needle_copy : argv[1]));
  auto done = [&] {
    sqlite3_value_free(hay_copy);
    sqlite3_value_free(needle_copy);
  };
  if (needle_size == 0) {
    sqlite3_result_int(ctx, 1);
    return done();
  }
  if (!needle || (hay_size > 0 && !hay)) {
    sqlite3_result_error_nomem(ctx);
    return done();
  }
  // Texts are searched at character starts only: after the first byte, a
  // continuation byte never begins a match, so a needle that begins with one
  // can match at the very start alone.
  const unsigned char* found =
      text && continuation(needle[0])
          ? (hay_size >= needle_size && std::memcmp(hay, needle, needle_size) == 0 ? hay : nullptr)
          : find_bytes(hay, hay_size, needle, needle_size);
  std::int64_t position = 0;
  if (found && !text) position = found - hay + 1;
  if (found && text) {
    position = 1;
    for (const unsigned char* p = hay + 1; p <= found; ++p)
      if (!continuation(*p)) ++position;
  }
  sqlite3_result_int64(ctx, position);
  done();
}

// replace(X, Y, Z): X with every Y replaced by Z, left to right; X itself
// when Y is empty; NULL when any is NULL.
void replace_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const unsigned char* str = sqlite3_value_text(argv[0]);
  if (!str) return;
  const auto str_size = static_cast<std::size_t>(sqlite3_value_bytes(argv[0]));
  const unsigned char* pattern = sqlite3_value_text(argv[1]);
  if (!pattern) return;
  if (pattern[0] == 0) {
    sqlite3_result_value(ctx, argv[0]);
    return;
  }
  const auto pattern_size = static_cast<std::size_t>(sqlite3_value_bytes(argv[1]));
  const unsigned char* with = sqlite3_value_text(argv[2]);
  if (!with) return;
  const auto with_size = static_cast<std::size_t>(sqlite3_value_bytes(argv[2]));

  std::vector<std::size_t> matches;
  for (std::size_t at = 0;;) {
    const unsigned char* f = find_bytes(str + at, str_size - at, pattern, pattern_size);
    if (!f) break;
    matches.push_back(static_cast<std::size_t>(f - str));
    at = matches.back() + pattern_size;
  }
  const std::uint64_t out_size =
      str_size + matches.size() * (static_cast<std::uint64_t>(with_size)) -
      matches.size() * static_cast<std::uint64_t>(pattern_size);
  const auto limit =
      static_cast<std::uint64_t>(sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1));
  if (out_size > limit) {
    sqlite3_result_error_toobig(ctx);
    return;
  }
  auto* out = static_cast<char*>(sqlite3_malloc64(out_size + 1));
  if (!out) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  std::size_t from = 0, to = 0;
  for (std::size_t m : matches) {
    std::memcpy(out + to, str + from, m - from);
    to += m - from;
    std::memcpy(out + to, with, with_size);
    to += with_size;
    from = m + pattern_size;
  }
  std::memcpy(out + to, str + from, str_size - from);
  to += str_size - from;
  out[to] = 0;
  sqlite3_result_text64(ctx, out, to, sqlite3_free, SQLITE_UTF8);
}

enum TrimSide : std::intptr_t { kLeft = 1, kRight = 2 };

// trim(X, Y), ltrim(X, Y), rtrim(X, Y): X without the characters of Y at its
// start, end or both. At each step the first character of Y (in Y's order)
// found there is removed, as SQLite does.
void trim_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  const unsigned char* in = sqlite3_value_text(argv[0]);
  if (!in) return;
  auto size = static_cast<std::size_t>(sqlite3_value_bytes(argv[0]));
  const unsigned char* set = sqlite3_value_text(argv[1]);
  if (!set) return;

  // The set's characters: a byte from 0xC0 up with the continuation bytes
  // after it, or any other single byte; the set ends at its first NUL.
  std::vector<std::string_view> chars;
  std::unordered_map<std::string_view, std::size_t> first_index;
  unsigned lengths = 0;  // bit L set: some character is L bytes long (L ≤ 4)
  bool long_chars = false;
  for (const unsigned char* z = set; *z;) {
    const unsigned char* start = z;
    if (*(z++) >= 0xC0)
      while (continuation(*z)) ++z;
    std::string_view c(reinterpret_cast<const char*>(start), static_cast<std::size_t>(z - start));
    first_index.emplace(c, chars.size());
    chars.push_back(c);
    if (c.size() <= 4) lengths |= 1u << c.size();
    else long_chars = true;
  }
  const auto flags = reinterpret_cast<std::intptr_t>(sqlite3_user_data(ctx));
  const char* text = reinterpret_cast<const char*>(in);

  // The length of the character to remove at [at, at + room), or 0.
  auto match = [&](bool at_end, std::size_t room) -> std::size_t {
    std::size_t best_index = chars.size(), best_size = 0;
    if (!long_chars) {
      for (std::size_t len = 1; len <= 4 && len <= room; ++len) {
        if (!(lengths & (1u << len))) continue;
        std::string_view piece(at_end ? text + room - len : text, len);
        auto it = first_index.find(piece);
        if (it != first_index.end() && it->second < best_index) {
          best_index = it->second;
          best_size = len;
        }
      }
      return best_size;
    }
    for (std::string_view c : chars) {
      if (c.size() > room) continue;
      std::string_view piece(at_end ? text + room - c.size() : text, c.size());
      if (piece == c) return c.size();
    }
    return 0;
  };
  // Characters longer than four bytes occur only in malformed text; matching
  // them one by one costs the set's size at every step, so a long text with
  // such a set is refused rather than left to run.
  if (long_chars && static_cast<std::uint64_t>(size) * chars.size() > 100'000'000ull) {
    sqlite3_result_error(ctx, "trim() with this set of characters is too slow on a text this long",
                         -1);
    return;
  }
  if (!chars.empty()) {
    if (flags & kLeft) {
      while (size > 0) {
        std::size_t len = match(false, size);
        if (len == 0) break;
        text += len;
        size -= len;
      }
    }
    if (flags & kRight) {
      while (size > 0) {
        std::size_t len = match(true, size);
        if (len == 0) break;
        size -= len;
      }
    }
  }
  sqlite3_result_text64(ctx, text, size, SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

Status apply_statement_bounds(sqlite3* db) {
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLongestSqlValue);
  sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, kLongestSqlText);
  sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kLongestLikePattern);
  // A large transaction leaves the log at its size after the checkpoint has
  // copied it back; this brings it down again at the next reuse.
  QB_TRY(sql::exec(db, "PRAGMA journal_size_limit = 67108864"));
  // Deterministic and harmless like the built-in ones, so that views and
  // indexes of the schema may still use them.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  struct Function {
    const char* name;
    int args;
    void (*run)(sqlite3_context*, int, sqlite3_value**);
    std::intptr_t data;
  } functions[] = {
      {"instr", 2, instr_function, 0},
      {"replace", 3, replace_function, 0},
      {"trim", 2, trim_function, kLeft | kRight},
      {"ltrim", 2, trim_function, kLeft},
      {"rtrim", 2, trim_function, kRight},
  };
  for (const Function& f : functions) {
    if (sqlite3_create_function_v2(db, f.name, f.args, flags, reinterpret_cast<void*>(f.data),
                                   f.run, nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail(sql::error_text(db));
  }
  return {};
}

}  // namespace quillbee
