// Forcing what was written to the storage device, for the steps whose order
// must survive a crash or a power cut: a file's content before it is renamed
// into place, a folder's entries after a rename, and the whole replacement of
// a file that the backups' state and the exports share.
#pragma once
#include <filesystem>
#include <functional>
#include <string_view>

#include "lib/result.h"
#include "platform/private_files.h"

namespace quillbee::platform {

// Failures read "{path}: {system error}".
Status flush_file(const std::filesystem::path& file);
// The same for a file already open for writing: 0, or the errno of the flush.
int flush_open_file(int fd, const std::filesystem::path& file);
// Some file systems cannot flush a folder at all; that counts as success, the
// folder's entries then being as durable as that file system makes them.
Status flush_folder(const std::filesystem::path& folder);

// Told of every file and folder flushed through flush_file, flush_open_file
// and flush_folder, after the flush and before anything else happens to it:
// the order of flushes and renames is what survives a power cut, and no other
// test could see it. Empty (the program) means nobody is told.
using FlushObserver = std::function<void(const std::filesystem::path&)>;
void observe_flushes(FlushObserver observer);

// Replaces `target` so that after a crash it holds either the old or the
// whole new content: a sibling is written and flushed, renamed over the
// target, and the folder flushed so the rename itself survives.
// The sibling written first: the target with its extension replaced by
// "tmp-write". A failed write removes it. The new file has the mode `access`
// stands for.
std::filesystem::path durable_write_temp_path(const std::filesystem::path& target);
Status write_file_durably(const std::filesystem::path& target, std::string_view bytes,
                          FileAccess access);

}  // namespace quillbee::platform
