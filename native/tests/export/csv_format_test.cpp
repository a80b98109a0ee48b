/*
 * Pins the exact text of the CSV export, first single values through csv_cell, then whole
 * documents through csv_document with header and row ends.
 */
#include <gtest/gtest.h>

#include "export/csv.h"

namespace quillbee::exports {
namespace {

// A comma, quote, line feed or carriage return forces quoting, and inner quotes are doubled. A
// float keeps its fraction, so 90.0 and 90 differ.
TEST(CsvCell, QuotesOnlyWhenNeeded) {
  struct Case {
    Json value;
    std::string cell;
  } cases[] = {
      {Json(nullptr), ""},
      {Json("Plain title"), "Plain title"},
      {Json("Essay, \"final\""), "\"Essay, \"\"final\"\"\""},
      {Json("two\nlines"), "\"two\nlines\""},
      {Json("cr\rhere"), "\"cr\rhere\""},
      {Json(87.5), "87.5"},
      {Json(90.0), "90.0"},
      {Json(90), "90"},
      {Json(0.1), "0.1"},
      {Json(-3), "-3"},
      {Json(""), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_cell(c.value), c.cell) << c.value.dump();
}

TEST(CsvDocument, ByteOrderMarkHeaderAndLineFeeds) {
  std::vector<Json> rows;
  rows.push_back(Json{{"id", 1}, {"title", "A, B"}, {"due_date", nullptr}});
  rows.push_back(Json{{"id", 2}, {"title", "C"}, {"due_date", "2026-03-14"}});
  // The i of id ends the last hex escape; a column name starting with a to f would be swallowed by
  // it.
  EXPECT_EQ(csv_document({"id", "title", "due_date"}, rows),
            "\xEF\xBB\xBFid,title,due_date\n1,\"A, B\",\n2,C,2026-03-14\n");
  EXPECT_EQ(csv_document({"id", "title"}, {}), "\xEF\xBB\xBFid,title\n");
}

}  // namespace
}  // namespace quillbee::exports
