// The desktop's name for the program on one data folder: the id under which
// the window registers on the session bus, so that a second launch on the same
// folder hands over to the first, while other folders run side by side.
#pragma once
#include <filesystem>
#include <string>

namespace quillbee::shell {

// The bundle identifier: the desktop entry's name, and the id (and on Wayland
// the app id) of the program on the default data folder.
inline constexpr const char* kBundleId = "app.quillbee.Quillbee";

// kBundleId for the default data folder; for any other, kBundleId + "._" and
// 32 hex digits of the SHA-256 of the folder's canonical path (a bus name
// element may not start with a digit). Both folders are made canonical as far
// as they exist, so a link or a "/../" names the folder it leads to.
std::string application_id(const std::filesystem::path& data_dir,
                           const std::filesystem::path& default_data_dir);

}  // namespace quillbee::shell
