// A data folder that belongs to another account is refused before anything in
// it is read or changed. Its owner could hold its lock, swap its database or
// backups for their own, or read what the program writes there; the student
// would see none of it. A folder not made yet is fine: the program makes it.
#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>

#include "lib/result.h"

namespace quillbee {

// The refusal, naming the folder and its owner ("user 1234" when the account has no name).
std::string foreign_data_folder_text(const std::filesystem::path& data_dir, const std::string& owner);

// Success when `data_dir` is missing or owned by `uid` (links followed, as the program would use it).
Status refuse_foreign_data_folder(const std::filesystem::path& data_dir, uid_t uid);

}  // namespace quillbee
