// The write-ahead log and shared-memory files SQLite keeps beside the
// database. Another account (a tool run as root) can leave them there; this
// account then cannot open them, and SQLite says no more than "unable to open
// database file", though the data itself is whole. A restore would not help.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillbee {

// A side file this account cannot open for writing.
struct RefusedSideFile {
  std::string name;                  // "quillbee.sqlite3-wal"
  std::optional<std::string> owner;  // the account it belongs to, when not this one
  std::string system_error;          // why it would not open
};

// The side files of `db_path` that exist and refuse this account; none when
// the database itself cannot be opened for writing either (then the trouble
// is not theirs).
std::vector<RefusedSideFile> refused_side_files(const std::filesystem::path& db_path);

// The start-up error for them, in sentences: what is wrong, and that the data
// itself is fine. Nothing when the list is empty.
std::optional<std::string> refused_side_files_text(const std::vector<RefusedSideFile>& refused);

}  // namespace quillbee
