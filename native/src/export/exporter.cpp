#include "export/exporter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>

#include "export/csv.h"
#include "export/json_rows.h"
#include "export/pretty_json.h"
#include "export/table_rows.h"
#include "lib/database.h"
#include "lib/sqlite.h"
#include "lib/utf8.h"
#include "platform/durable_write.h"

namespace quillbee::exports {
namespace {

namespace fs = std::filesystem;

// The first free "{name}", "{name} (2)", "{name} (3)", …, created at once so
// two exports in the same minute can never share a folder.
Result<fs::path> create_export_folder(const fs::path& dest_dir, const std::string& name) {
  for (int n = 1;; ++n) {
    fs::path candidate = dest_dir / (n == 1 ? name : name + " (" + std::to_string(n) + ")");
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
    if (errno != EEXIST) return fail(std::system_category().message(errno));
  }
}

bool is_credential_row(const Json& row) {
  auto key = row.find("key");
  return key != row.end() && key->is_string() &&
         key->get_ref<const std::string&>().find("key") != std::string::npos;
}

// A write fails naming the hidden sibling it was writing; the message names
// the file the student chose (or the export made) instead.
Status write_named_as_chosen(const fs::path& target, std::string_view content) {
  Status written = platform::write_file_durably(target, content, platform::FileAccess::AsUmask);
  if (written) return written;
  const std::string temp = path_in_message(platform::durable_write_temp_path(target)) + ": ";
  if (!written.error().starts_with(temp)) return written;
  return fail(path_in_message(target) + ": " + written.error().substr(temp.size()));
}

}  // namespace

Result<fs::path> export_csv(sqlite3* db, const fs::path& dest_dir, SystemTime now) {
  std::error_code ec;
  if (!fs::is_directory(dest_dir, ec)) return fail("Choose a folder for the export.");
  auto folder =
      create_export_folder(dest_dir, "Quillbee Export " + local_stamp(now, "%Y-%m-%d %H%M"));
  if (!folder) return folder.failure();
  for (const char* table : kCsvTables) {
    auto header = table_columns(db, table);
    if (!header) return header.failure();
    auto rows = select_all_rows(db, table);
    if (!rows) return rows.failure();
    std::string content = csv_document(*header, *rows);
    QB_TRY(write_named_as_chosen(*folder / (std::string(table) + ".csv"), content));
  }
  return folder;
}

Result<std::string> export_document(sqlite3* db, SystemTime now) {
  auto version = schema_version(db);
  if (!version) return version.failure();
  std::map<std::string, const char*> sorted;  // the document lists tables in byte order
  for (const char* table : kJsonTables) sorted[table] = table;

  std::string out;
  // One buffer for the whole document: its text is about twice the data.
  std::int64_t pages = 0, page_size = 0;
  if (auto n = sql::query_int(db, "PRAGMA page_count")) pages = *n;
  if (auto n = sql::query_int(db, "PRAGMA page_size")) page_size = *n;
  out.reserve(static_cast<size_t>(std::max<std::int64_t>(pages * page_size * 5 / 2, 1 << 16)));
  out += "{\n  \"app\": \"Quillbee\",\n  \"exportedAt\": " + Json(utc_string(now)).dump() +
         ",\n  \"format\": \"quillbee-export\",\n  \"formatVersion\": 1,\n  \"schemaVersion\": " +
         std::to_string(*version) + ",\n  \"tables\": {";
  bool first = true;
  for (const auto& [name, table] : sorted) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    out += Json(name).dump() + ": ";
    if (name == "settings") {
      // Credentials never leave the program, so this small table is filtered.
      auto rows = select_all_rows(db, table);
      if (!rows) return rows.failure();
      std::erase_if(*rows, is_credential_row);
      append_pretty(out, Json(std::move(rows).value()).dump(-1, ' ', false,
                                                             Json::error_handler_t::replace),
                    2);
    } else {
      QB_TRY(append_rows_pretty(out, db, "SELECT * FROM " + name + " ORDER BY rowid", 2));
    }
  }
  out += "\n  }\n}";
  return out;
}

Status export_json(sqlite3* db, const fs::path& dest, SystemTime now) {
  auto document = export_document(db, now);
  if (!document) return document.failure();
  return write_named_as_chosen(dest, *document);
}

}  // namespace quillbee::exports
