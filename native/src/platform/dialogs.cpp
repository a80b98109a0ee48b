/*
 * Turns the page's JSON into a checked FileDialogRequest and builds the glob patterns for a
 * filter's extensions. The parser settles the kind first, reads the other keys through small typed
 * readers, and copies the values over only once they have all passed. A caller therefore gets a
 * complete request or a failure with the one fixed message. No state is kept here and no dialog is
 * shown.
 */
#include "platform/dialogs.h"

#include <cctype>

namespace quillbee::platform {
namespace {

constexpr const char* kInvalid = "The dialog request is not valid.";

// A missing key and an explicit null both read as an empty string, so callers can't tell them from
// "". Any other type fails.
Result<std::string> optional_text(const Json& message, const char* key) {
  auto it = message.find(key);
  if (it == message.end() || it->is_null()) return std::string();
  if (!it->is_string()) return fail(kInvalid);
  return it->get<std::string>();
}

Result<bool> optional_flag(const Json& message, const char* key) {
  auto it = message.find(key);
  if (it == message.end() || it->is_null()) return false;
  if (!it->is_boolean()) return fail(kInvalid);
  return it->get<bool>();
}

// An extension becomes part of a glob pattern: anything that could widen the pattern or name a
// folder is refused rather than passed on.
bool usable_extension(const std::string& ext) {
  // The limit counts bytes, not letters, and applies after a leading dot has been removed.
  if (ext.empty() || ext.size() > 32) return false;
  // Read as unsigned so that the bytes of non-ASCII UTF-8 letters, 0x80 and up, don't turn
  // negative and fail the control character test.
  for (unsigned char c : ext)
    if (c < 0x20 || c == '/' || c == '*' || c == '?' || c == '[' || c == ']' || c == '\\')
      return false;
  return true;
}

Result<std::vector<FileFilter>> filters_of(const Json& message) {
  std::vector<FileFilter> filters;
  auto it = message.find("filters");
  if (it == message.end() || it->is_null()) return filters;
  if (!it->is_array()) return fail(kInvalid);
  for (const Json& item : *it) {
    if (!item.is_object()) return fail(kInvalid);
    FileFilter filter;
    auto name = optional_text(item, "name");
    if (!name) return name.failure();
    filter.name = *name;
    auto exts = item.find("extensions");
    if (exts == item.end() || !exts->is_array()) return fail(kInvalid);
    for (const Json& ext : *exts) {
      if (!ext.is_string()) return fail(kInvalid);
      std::string text = ext.get<std::string>();
      // Only one dot goes: ".pdf" becomes "pdf" and "tar.gz" stays whole.
      if (!text.empty() && text.front() == '.') text.erase(0, 1);
      if (!usable_extension(text)) return fail(kInvalid);
      filter.extensions.push_back(text);
    }
    // A filter with an empty extension list is dropped, not refused; the request may end up with
    // no filters.
    if (filter.extensions.empty()) continue;
    if (filter.name.empty()) filter.name = "Files";
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

Result<FileDialogRequest> parse_file_dialog_request(const Json& message) {
  if (!message.is_object()) return fail(kInvalid);
  FileDialogRequest request;
  auto kind = optional_text(message, "kind");
  if (!kind) return kind.failure();
  if (*kind == "open") request.kind = FileDialogRequest::Kind::kOpen;
  else if (*kind == "save") request.kind = FileDialogRequest::Kind::kSave;
  else return fail(kInvalid);

  auto title = optional_text(message, "title");
  auto multiple = optional_flag(message, "multiple");
  auto directory = optional_flag(message, "directory");
  auto default_path = optional_text(message, "defaultPath");
  auto filters = filters_of(message);
  if (!title) return title.failure();
  if (!multiple) return multiple.failure();
  if (!directory) return directory.failure();
  if (!default_path) return default_path.failure();
  if (!filters) return filters.failure();
  request.title = *title;
  request.default_path = *default_path;
  request.filters = std::move(*filters);
  // For a save, both flags must still be booleans if present, but their values are ignored and the
  // request keeps false.
  if (request.kind == FileDialogRequest::Kind::kOpen) {
    request.directory = *directory;
    // One folder at a time: a folder pick answers one path or none.
    request.multiple = *multiple && !request.directory;
  }
  return request;
}

// Characters without letter case are copied as they are: "mp3" gives "*.[mM][pP]3". Nothing is
// escaped, so the extension must already have passed usable_extension.
std::string extension_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += '[';
      pattern += lower;
      pattern += upper;
      pattern += ']';
    }
  }
  return pattern;
}

}  // namespace quillbee::platform
