/*
 * Cleans file names and derives a kind from their extension, working on the text alone without
 * touching the disk. file_extension decides where an extension starts, and both the length cut in
 * sanitize_file_name and the kind lookup rely on it. material_kind_of chains last_component, a
 * UTF-8 check, file_extension and material_kind, and a name that fails on the way ends as "other".
 */
#include "materials/naming.h"

#include <glib.h>

#include <vector>

#include "lib/utf8.h"

namespace quillbee::materials {
namespace {

// Combining marks are not in the list, so an "e" followed by a separate accent (U+0301) comes out
// of sanitize_file_name as "e_", while the single character "é" stays.
bool is_letter_or_digit(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

// Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged.
std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string sanitize_file_name(const std::string& name) {
  std::string replaced;
  replaced.reserve(name.size());
  const char* p = name.c_str();
  const char* end = p + name.size();
  while (p < end) {
    gunichar c = g_utf8_get_char(p);
    const char* next = g_utf8_next_char(p);
    if (c == ' ' || c == '-' || c == '.' || c == '_' || is_letter_or_digit(c))
      replaced.append(p, next);
    else
      replaced += '_';
    p = next;
  }
  // Only the ASCII space survives as white space, so trimming blanks is enough.
  std::string_view v(replaced);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  while (!v.empty() && v.front() == '.') v.remove_prefix(1);
  if (v.empty()) return "file";
  const size_t chars = static_cast<size_t>(g_utf8_strlen(v.data(), static_cast<gssize>(v.size())));
  if (chars <= kMaxNameChars) return std::string(v);
  // The cut falls in the stem: the extension is what the file is opened,
  // served and read by.
  std::string_view ext;
  // The extra 1 takes in the full stop. ext is a view into replaced, not into found, so it stays
  // valid after this statement.
  if (auto found = file_extension(std::string(v))) ext = v.substr(v.size() - found->size() - 1);
  const size_t ext_chars =
      static_cast<size_t>(g_utf8_strlen(ext.data(), static_cast<gssize>(ext.size())));
  if (ext_chars > kMaxKeptExtensionChars + 1) ext = {};
  // Counted in characters, not bytes: a 100-character name ending in ".pdf" keeps 76 characters of
  // stem plus 4, which makes 80.
  const size_t stem_chars = kMaxNameChars - (ext.empty() ? 0 : ext_chars);
  const char* stem_end = g_utf8_offset_to_pointer(v.data(), static_cast<glong>(stem_chars));
  return std::string(v.data(), stem_end) + std::string(ext);
}

std::optional<std::string> file_extension(const std::string& file_name) {
  size_t dot = file_name.rfind('.');
  // "notes." yields an empty extension rather than nothing, and ".profile" yields nothing.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return file_name.substr(dot + 1);
}

std::string material_kind(const std::optional<std::string>& extension) {
  if (!extension) return "other";
  // Entries must be lower case, since the extension is lowered before the comparison.
  static const std::vector<std::pair<const char*, std::vector<std::string>>> kinds = {
      {"pdf", {"pdf"}},
      {"document", {"doc", "docx", "rtf", "odt", "pages"}},
      {"slides", {"ppt", "pptx", "key", "odp"}},
      {"image", {"png", "jpg", "jpeg", "gif", "heic", "webp", "tiff"}},
      {"text", {"txt", "md", "markdown", "csv"}},
  };
  std::string ext = ascii_lower(*extension);
  for (const auto& [kind, extensions] : kinds)
    for (const auto& e : extensions)
      if (e == ext) return kind;
  return "other";
}

std::string material_kind_of(const std::filesystem::path& path) {
  auto name = last_component(path.native());
  if (!name || !is_valid_utf8(*name)) return "other";
  return material_kind(file_extension(*name));
}

std::optional<std::string> last_component(const std::string& path) {
  std::optional<std::string> last;
  size_t i = 0;
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(i, slash - i);
    if (!part.empty() && part != ".") last = part;
    i = slash + 1;
  }
  // ".." is remembered like a name, so "a/.." gives nothing instead of "a", while "a/b/./" gives
  // "b".
  if (!last || *last == "..") return std::nullopt;
  return last;
}

std::filesystem::path with_extension(const std::filesystem::path& path, const std::string& ext) {
  std::string name = path.filename().native();
  size_t dot = name.rfind('.');
  // Only the last extension goes, and ".env" keeps its whole name as the stem. "a.pdf" and "a.txt"
  // therefore share one sibling name, which a caller has to expect.
  std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
  return path.parent_path() / (stem + "." + ext);
}

}  // namespace quillbee::materials
