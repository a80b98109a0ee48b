// Handing a web link or a file to the desktop: the default application opens
// it, or the file manager shows it selected. Launching never waits for the
// launched program (a browser may run for hours).
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "lib/result.h"

namespace quillbee::platform {

// Once the desktop has taken a link or a file, whatever the launched program
// does with it is no longer ours to report; only a launch that cannot start
// at all fails, with a sentence for the user.
class Opener {
 public:
  virtual ~Opener() = default;
  // A web link, exactly as given.
  virtual Status open_link(const std::string& url) = 0;
  // A file, by its canonical absolute path, in its default application; a
  // folder in the file manager.
  virtual Status open_file(const std::filesystem::path& path) = 0;
  // The file manager's window on the item's folder with the item selected; a
  // desktop without that service gets the containing folder opened instead.
  virtual Status reveal_file(const std::filesystem::path& path) = 0;
};

// The desktop opener: GIO's default-application launch and the file manager's
// D-Bus interface (org.freedesktop.FileManager1).
std::shared_ptr<Opener> system_opener();

// The installed opener (env().opener), else the desktop one.
Opener& opener();

// Asks the file manager listening on a D-Bus message bus (the address; empty
// for the session bus) to show the item selected. Fails when none answers.
Status show_items_on_bus(const std::string& bus_address, const std::filesystem::path& path);

// Asks that file manager to open a window on the folder itself.
Status show_folders_on_bus(const std::string& bus_address, const std::filesystem::path& path);

inline constexpr const char* kOnlyWebLinks = "Only web links (http/https) can be opened.";
inline constexpr const char* kNoAppForLinks = "No app is set up to open web links on this computer.";
inline constexpr const char* kNoAppForFiles =
    "No app is set up to open this kind of file on this computer.";
inline constexpr const char* kNoAppToShowFiles =
    "No app is set up to show files and folders on this computer.";

enum class OpenTarget { link, file, reveal };

// Why a launch could not start, for the user: the desktop has no app for the
// target (`no_handler`), or the system's own reason inside a short sentence.
std::string launch_failure_text(OpenTarget target, bool no_handler, const std::string& system_text);

// Opens a web link when its trimmed text begins with http:// or https:// in
// any letter case; anything else (mailto:, file:, javascript:) is refused.
Status open_external_url(const std::string& text);

}  // namespace quillbee::platform
