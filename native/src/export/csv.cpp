/*
 * Builds CSV text in memory from JSON values. Single cells and whole documents share one cell
 * writer, so both quote alike.
 */
#include "export/csv.h"

namespace quillbee::exports {
namespace {

void append_cell(std::string& out, const Json& value) {
  std::string text;
  if (value.is_null()) return;
  if (value.is_string())
    text = value.get_ref<const std::string&>();
  else
    text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Text free of these four characters goes out untouched; a"b becomes "a""b" in the loop below.
  if (text.find_first_of(",\"\n\r") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string csv_cell(const Json& value) {
  std::string out;
  append_cell(out, value);
  return out;
}

std::string csv_document(const std::vector<std::string>& header, const std::vector<Json>& rows) {
  std::string out = "\xEF\xBB\xBF";
  for (size_t i = 0; i < header.size(); ++i) {
    if (i) out += ',';
    out += header[i];
  }
  out += '\n';
  static const Json null_value;
  for (const Json& row : rows) {
    for (size_t i = 0; i < header.size(); ++i) {
      if (i) out += ',';
      // A row without this key gets an empty cell, as null does, so the cells after it stay under
      // their own headers.
      auto it = row.find(header[i]);
      append_cell(out, it == row.end() ? null_value : *it);
    }
    out += '\n';
  }
  return out;
}

}  // namespace quillbee::exports
