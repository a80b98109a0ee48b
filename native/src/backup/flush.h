// Forcing what was written to the storage device, for the steps whose order
// must survive a crash or a power cut: a file's content before it is renamed
// into place, and a folder's entries after a rename.
#pragma once
#include <filesystem>

#include "lib/result.h"

namespace quillbee::backup {

// Failures read "{path}: {system error}".
Status flush_file(const std::filesystem::path& file);
// Some file systems cannot flush a folder at all; that counts as success, the
// folder's entries then being as durable as that file system makes them.
Status flush_folder(const std::filesystem::path& folder);

}  // namespace quillbee::backup
