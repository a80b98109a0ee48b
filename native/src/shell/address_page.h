// A page that sends a browser on to the headless shell's address. Opening a
// file hands a browser nothing secret on its command line (which every
// account of the computer can read), unlike opening the address itself; the
// file is the student's alone (0600, in their own runtime folder).
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace quillbee::shell {

// "quillbee" in XDG_RUNTIME_DIR, made when missing and closed to others;
// nothing when that variable is unset or blank or the folder cannot be made.
std::optional<std::filesystem::path> runtime_folder(const char* xdg_runtime_dir);

// The page's text: an immediate redirect to `address`, with a link for browsers that do not follow it.
std::string address_page_html(const std::string& address);

// Writes (or replaces) the page as "headless-PORT.html" in `folder`, 0600; answers its path or nothing.
std::optional<std::filesystem::path> write_address_page(const std::filesystem::path& folder,
                                                        int port, const std::string& address);

}  // namespace quillbee::shell
