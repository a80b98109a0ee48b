/*
 * Compares the owner that stat reports for the data folder with the given uid, and turns a
 * mismatch into a failure naming the folder and the owning account.
 */
#include "app/data_folder_owner.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace quillbee {
namespace {

std::string account_name(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when there is no entry, leaving found null, so both are checked. The
  // name points into buffer and is copied into the returned string before buffer goes away.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return "user " + std::to_string(uid);
}

}  // namespace

std::string foreign_data_folder_text(const std::filesystem::path& data_dir, const std::string& owner) {
  return "The data folder " + data_dir.string() + " belongs to the account “" + owner +
         "”, not to this one, so Quillbee will not use it. Choose a folder of your own with "
         "QUILLBEE_DATA_DIR.";
}

Status refuse_foreign_data_folder(const std::filesystem::path& data_dir, uid_t uid) {
  struct stat st {};
  // Missing (or unreachable): start-up makes it, or says why it cannot.
  if (::stat(data_dir.c_str(), &st) != 0) return {};
  if (st.st_uid == uid) return {};
  return fail(foreign_data_folder_text(data_dir, account_name(st.st_uid)));
}

}  // namespace quillbee
