// Handing a web link or a file to the desktop: the default application opens
// it, or the file manager shows it selected. Launching never waits for the
// launched program (a browser may run for hours).
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "lib/result.h"

namespace quillbee::platform {

class Opener {
 public:
  virtual ~Opener() = default;
  // A web link, exactly as given; the failure is the system's own text.
  virtual Status open_link(const std::string& url) = 0;
  // A file or folder, by its canonical absolute path, in its default application.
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

inline constexpr const char* kOnlyWebLinks = "Only web links (http/https) can be opened.";

// Opens a web link when its trimmed text begins with http:// or https:// in
// any letter case; anything else (mailto:, file:, javascript:) is refused.
Status open_external_url(const std::string& text);

}  // namespace quillbee::platform
