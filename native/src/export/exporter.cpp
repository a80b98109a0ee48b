#include "export/exporter.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "backup/engine.h"
#include "export/csv.h"
#include "export/table_rows.h"
#include "lib/database.h"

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
    QB_TRY(backup::write_file_durably(*folder / (std::string(table) + ".csv"), content));
  }
  return folder;
}

Result<std::string> export_document(sqlite3* db, SystemTime now) {
  Json tables = Json::object();
  for (const char* table : kJsonTables) {
    auto rows = select_all_rows(db, table);
    if (!rows) return rows.failure();
    if (std::string_view(table) == "settings") {
      std::erase_if(*rows, is_credential_row);
    }
    tables[table] = std::move(rows).value();
  }
  auto version = schema_version(db);
  if (!version) return version.failure();
  Json doc = Json::object();
  doc["app"] = "Quillbee";
  doc["exportedAt"] = utc_string(now);
  doc["format"] = "quillbee-export";
  doc["formatVersion"] = 1;
  doc["schemaVersion"] = *version;
  doc["tables"] = std::move(tables);
  return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}

Status export_json(sqlite3* db, const fs::path& dest, SystemTime now) {
  auto document = export_document(db, now);
  if (!document) return document.failure();
  return backup::write_file_durably(dest, *document);
}

}  // namespace quillbee::exports
