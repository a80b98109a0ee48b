// Another program that has a database open and is reading it (a sqlite3
// shell, a file indexer): a second connection holding a read transaction.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/sqlite.h"

namespace quillbee::testing {

class OpenReader {
 public:
  explicit OpenReader(const std::filesystem::path& db) {
    auto opened = sql::open(db.native(), SQLITE_OPEN_READONLY);
    EXPECT_TRUE(opened.ok()) << opened.error();
    if (!opened) return;
    conn_ = std::move(opened).value();
    EXPECT_TRUE(sql::exec(conn_.get(), "BEGIN").ok());
    // The transaction reads, so it holds its snapshot until it ends.
    EXPECT_TRUE(sql::query_int(conn_.get(), "SELECT COUNT(*) FROM sqlite_schema").ok());
  }
  // Ends the transaction and closes the connection.
  void let_go() { conn_.reset(); }

 private:
  sql::ConnectionPtr conn_;
};

}  // namespace quillbee::testing
