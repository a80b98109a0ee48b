// The guards that keep commands inside the program's own folders: a path the
// interface names is used only when, with every link and ".." resolved, it
// lies in the folder the command may touch.
#pragma once
#include <filesystem>

#include "lib/result.h"

namespace quillbee::materials {

inline constexpr const char* kOutsideLibraryText = "That file is outside the Quillbee library.";

// Whether path, made canonical, is root or lies below it (both must exist);
// compared component by component, so "/data/Materials2" is not inside
// "/data/Materials".
bool is_inside_folder(const std::filesystem::path& root, const std::filesystem::path& path);

// Success, or kOutsideLibraryText when the path is outside root or missing.
Status ensure_in_library(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace quillbee::materials
