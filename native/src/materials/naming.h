// Names of stored materials and the kind a file's extension gives it.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace quillbee::materials {

inline constexpr size_t kMaxNameChars = 80;
// Longer text after the last full stop is part of a title, not a file type.
inline constexpr size_t kMaxKeptExtensionChars = 16;

// Letters and digits of any script, space, "-", "." and "_" stay; every other
// character becomes "_". Then blanks are trimmed, leading full stops dropped,
// an empty result becomes "file", and a longer name is cut to 80 characters
// in its stem: an extension (of up to 16 characters) stays whole.
// The input must be valid UTF-8.
std::string sanitize_file_name(const std::string& name);

// The text after the last full stop of a file name, unless that full stop is
// its first character; nothing when there is none.
std::optional<std::string> file_extension(const std::string& file_name);

// "pdf", "document", "slides", "image", "text" or "other", by the extension
// compared in ASCII lower case.
std::string material_kind(const std::optional<std::string>& extension);
// The kind of the extension of a path's file name (not valid UTF-8: "other").
std::string material_kind_of(const std::filesystem::path& path);

// The last named component of a path as written, ignoring trailing slashes
// and "." components; nothing when the path is empty, a root, or ends in "..".
std::optional<std::string> last_component(const std::string& path);

// The path with its file name's extension replaced (or added), as the sibling
// names of copies in progress are built: "a/b.pdf" → "a/b.importing".
std::filesystem::path with_extension(const std::filesystem::path& path, const std::string& ext);

}  // namespace quillbee::materials
