// The guards that keep commands inside the program's own folders: a path the
// interface names is used only when, with every link and ".." resolved, it
// lies in the folder the command may touch.
#pragma once
#include <filesystem>

#include "lib/result.h"

namespace quillbee::materials {

inline constexpr const char* kOutsideLibraryText = "That file is outside the Quillbee library.";
inline constexpr const char* kMissingFromLibraryText =
    "That file is missing from the Quillbee library. It may have been moved or deleted outside "
    "Quillbee.";

// Whether path, made canonical, is root or lies below it (both must exist);
// compared component by component, so "/data/Materials2" is not inside
// "/data/Materials".
bool is_inside_folder(const std::filesystem::path& root, const std::filesystem::path& path);

// Whether nothing is at path although the folder it names lies in root (or is
// root): a file of the library that was deleted or moved behind the program's
// back. Saying so tells nothing about files elsewhere.
bool is_missing_from_folder(const std::filesystem::path& root, const std::filesystem::path& path);

// Success; kMissingFromLibraryText when is_missing_from_folder; else
// kOutsideLibraryText when the path is outside root or missing.
Status ensure_in_library(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace quillbee::materials
