// Places the student picks for the program to write to (a saved copy of a
// backup, an export). Whatever is written there replaces what the name held,
// so no such place may be the live database, one of its -wal, -shm or
// -journal files, or anything else in the program's own data folder: a copy
// saved over the live file, or over its log, empties the data at the next
// start.
#pragma once
#include <filesystem>

#include "lib/data_paths.h"
#include "lib/result.h"

namespace quillbee::commands {

inline constexpr const char* kOwnDataDestinationText =
    "Quillbee keeps its own data there. Choose another place to save to.";
inline constexpr const char* kFolderAsFileText =
    "That is a folder. Choose a file name to save to.";

// A file the command is about to create or replace.
Status check_file_destination(const DataPaths& paths, const std::filesystem::path& dest);
// A folder the command is about to create files in.
Status check_folder_destination(const DataPaths& paths, const std::filesystem::path& folder);

}  // namespace quillbee::commands
