// Native open and save dialogs, as the page asks for them. The request and its answer are plain
// values so that the rules (what the page may ask, what it gets back) hold for every toolkit; the
// window supplies the toolkit's dialogs, tests a fake.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "lib/json.h"
#include "lib/result.h"

namespace quillbee::platform {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "pdf", "sqlite3"
};

struct FileDialogRequest {
  enum class Kind { kOpen, kSave };
  Kind kind = Kind::kOpen;
  std::string title;
  bool multiple = false;   // open: several files
  bool directory = false;  // open: one folder instead of files
  std::vector<FileFilter> filters;
  std::string default_path;  // save: the suggested file (a name, or a path in a folder)
};

/**
 * The page's request {kind "open" | "save", title, multiple, directory, filters [{name,
 * extensions}], defaultPath}; every key but `kind` may be left out.
 */
Result<FileDialogRequest> parse_file_dialog_request(const Json& message);

/** Shell glob patterns that match one extension in any letter case ("*.[pP][dD][fF]"). */
std::string extension_pattern(const std::string& extension);

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen paths, empty when the user cancels; `done` runs on the main loop, exactly once.
  using Done = std::function<void(std::vector<std::string> paths)>;
  virtual void show(const FileDialogRequest& request, Done done) = 0;
};

}  // namespace quillbee::platform
