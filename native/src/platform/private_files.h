// What the program keeps in its data folder is the student's alone, as a
// browser keeps its profile: folders 0700 and files 0600 whatever the umask.
// Under the usual umask 022 every other user of the computer could otherwise
// read the database, its backups and the web view's stored session. Files
// written where the student chose (exports, saved copies) are theirs to share
// and keep the mode their umask gives.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <system_error>

namespace quillbee::platform {

inline constexpr mode_t kPrivateFolderMode = 0700;
inline constexpr mode_t kPrivateFileMode = 0600;

// Who may read a file the program creates.
enum class FileAccess {
  OwnerOnly,  // 0600: everything in the data folder
  AsUmask,    // 0666 less the umask: files in places the student chose
};

// Makes `folder` with mode 0700 (missing parents get the umask's mode: they
// are the student's own folders, shared with other programs). A folder that
// exists already is closed to others, keeping the owner's bits. Fails with
// not_a_directory when something else has the name.
std::error_code make_private_folder(const std::filesystem::path& folder);

// open(2) with O_CREAT added to `flags` (but for O_TMPFILE); the new file gets the mode `access`
// stands for (OwnerOnly: 0600 also under a umask that would take the owner's
// bits). Returns the descriptor, or -1 with errno set.
int create_file(const std::filesystem::path& path, int flags, FileAccess access);

// Creates an empty 0600 file where SQLite is about to make a database, unless
// the name is taken already. SQLite gives a database it creates 0644 less the
// umask, and its -journal, -wal and -shm files the mode of their database
// file; an empty file is an empty database to it, and an empty file is a
// target that VACUUM INTO accepts.
std::error_code reserve_private_file(const std::filesystem::path& path);

// Takes group and other access away from an existing file or folder that has
// any, keeping the owner's bits. A link is left alone (its target may be
// anywhere), as is a name that is missing or not the process's to change.
void close_to_others(const std::filesystem::path& path);

// Gives an existing file the mode `access` stands for.
std::error_code set_file_access(const std::filesystem::path& path, FileAccess access);

}  // namespace quillbee::platform
