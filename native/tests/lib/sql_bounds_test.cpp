// The connection's own instr, replace and trim must answer exactly what
// SQLite's built-in ones answer, for every kind of value: each call is run on
// a bounded connection and on a plain one, and the two answers (type and
// value) compared.
#include "lib/sql_bounds.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace quillbee {
namespace {

// The value is kept as text whatever its kind: bind() parses Int and Real out of bytes, and Null
// ignores it.
struct Value {
  enum Kind { Null, Int, Real, Text, Blob } kind;
  std::string bytes;
};

// The s suffix keeps embedded NULs that a plain literal would cut off. Broken UTF-8 is included on
// purpose: a lone lead byte, stray continuation bytes, and a lead byte followed by five
// continuation bytes, longer than any valid character. Such input shows whether characters are
// split where SQLite splits them.
std::vector<Value> values() {
  using namespace std::string_literals;
  return {
      {Value::Null, ""},          {Value::Int, "12"},        {Value::Int, "1212"},
      {Value::Real, "1.5"},       {Value::Text, ""},         {Value::Text, "a"},
      {Value::Text, "abcabc"},    {Value::Text, "bc"},       {Value::Text, "héllo wörld"},
      {Value::Text, "ö"},         {Value::Text, "\xC3"},     {Value::Text, "\xA9x\xA9"},
      {Value::Text, "a\0b"s},     {Value::Text, "\0"s},      {Value::Text, "  x  "},
      {Value::Text, "xyzzyx"},    {Value::Text, "\xC3\xA9\xC3"},
      {Value::Text, "\xC0\x80\x80\x80\x80\x80z\xC0\x80\x80\x80\x80\x80"},
      {Value::Blob, ""},          {Value::Blob, "ab"},       {Value::Blob, "a\0b"s},
      {Value::Blob, "abcabc"},
  };
}

// Lengths are passed explicitly so that bytes after a NUL are bound too. SQLITE_TRANSIENT makes
// SQLite take its own copy, so the statement doesn't depend on v staying alive.
void bind(sqlite3_stmt* stmt, int at, const Value& v) {
  switch (v.kind) {
    case Value::Null: sqlite3_bind_null(stmt, at); break;
    case Value::Int: sqlite3_bind_int64(stmt, at, std::stoll(v.bytes)); break;
    case Value::Real: sqlite3_bind_double(stmt, at, std::stod(v.bytes)); break;
    case Value::Text:
      sqlite3_bind_text(stmt, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
      break;
    case Value::Blob:
      sqlite3_bind_blob(stmt, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
      break;
  }
}

// "type:hex of the value's bytes", or "error:…".
std::string answer(sqlite3* db, const std::string& sql, const std::vector<Value>& args) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    return std::string("error:") + sqlite3_errmsg(db);
  // SQL parameters count from 1, the vector from 0.
  for (size_t i = 0; i < args.size(); ++i) bind(stmt, static_cast<int>(i) + 1, args[i]);
  std::string out;
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    // The type is read before sqlite3_column_blob, which may convert the value; a number is turned
    // into its text, so integer 12 comes out as "1:3132". The byte count is asked for last, so
    // that it measures the converted form.
    const int type = sqlite3_column_type(stmt, 0);
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, 0));
    const int n = sqlite3_column_bytes(stmt, 0);
    out = std::to_string(type) + ":";
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < n; ++i) {
      out += hex[p[i] >> 4];
      out += hex[p[i] & 15];
    }
  } else {
    // The message is taken before the statement is finalized, while it still belongs to the failed
    // step.
    out = std::string("error:") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return out;
}

// Holds two fresh in-memory connections for each test that differ only in apply_statement_bounds,
// so a differing answer comes from the bounds.
class SqlBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &bounded_), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(":memory:", &plain_), SQLITE_OK);
    ASSERT_TRUE(apply_statement_bounds(bounded_).ok());
  }
  void TearDown() override {
    sqlite3_close(bounded_);
    sqlite3_close(plain_);
  }
  void same(const std::string& sql, const std::vector<Value>& args, const std::string& label) {
    EXPECT_EQ(answer(bounded_, sql, args), answer(plain_, sql, args)) << sql << " " << label;
  }
  sqlite3* bounded_ = nullptr;
  sqlite3* plain_ = nullptr;
};

// Names the arguments in a failure message by kind number and bytes: the text "bc" shows as
// [3:bc].
std::string label(const std::vector<Value>& args) {
  std::string out;
  for (const Value& v : args) out += "[" + std::to_string(v.kind) + ":" + v.bytes + "]";
  return out;
}

TEST_F(SqlBoundsTest, InstrAnswersAsSqliteDoes) {
  for (const Value& a : values())
    for (const Value& b : values()) same("SELECT instr(?1, ?2)", {a, b}, label({a, b}));
}

TEST_F(SqlBoundsTest, TrimAnswersAsSqliteDoes) {
  for (const char* f : {"trim", "ltrim", "rtrim"})
    for (const Value& a : values())
      for (const Value& b : values())
        same(std::string("SELECT ") + f + "(?1, ?2)", {a, b}, label({a, b}));
}

// The replacements include NULL, an empty text that deletes each match, and an integer and a blob
// that have to be converted.
TEST_F(SqlBoundsTest, ReplaceAnswersAsSqliteDoes) {
  const std::vector<Value> withs = {{Value::Null, ""}, {Value::Text, ""}, {Value::Text, "XYZ"},
                                    {Value::Int, "7"}, {Value::Blob, "q"}};
  for (const Value& a : values())
    for (const Value& b : values())
      for (const Value& c : withs) same("SELECT replace(?1, ?2, ?3)", {a, b, c}, label({a, b, c}));
}

// Both operands are small, but 1000 matches of 10000 bytes each would make 10,000,000 bytes. The
// expected message is SQLite's own for a value over its length limit.
TEST_F(SqlBoundsTest, ReplaceRefusesAResultOverTheLengthLimit) {
  EXPECT_EQ(answer(bounded_, "SELECT replace(printf('%.*c', 1000, 'a'), 'a', printf('%.*c', 10000, 'b'))",
                   {}),
            "error:string or blob too big");
}

}  // namespace
}  // namespace quillbee
