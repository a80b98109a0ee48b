/*
 * Finds the -wal and -shm files beside a database that will not open for writing, and words the
 * start-up error about them. refused_side_files probes by opening and closing each file, recording
 * name, owner and system error; refused_side_files_text then builds its sentences from that list,
 * blaming ownership or quoting the system error.
 */
#include "app/database_side_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "lib/utf8.h"

namespace quillbee {
namespace {

// Non-blocking and without following links: the probe must neither wait on
// a pipe nor open what a link points at.
int open_for_writing(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

std::string account_name(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      is_valid_utf8(found->pw_name))
    return found->pw_name;
  return "user " + std::to_string(uid);
}

std::string names_text(const std::vector<RefusedSideFile>& refused) {
  // front() needs a non-empty list, which refused_side_files_text checks before calling. Two names
  // read "a and b"; three would read "a, b and c".
  std::string text = refused.front().name;
  for (size_t i = 1; i < refused.size(); ++i)
    text += (i + 1 == refused.size() ? " and " : ", ") + refused[i].name;
  return text;
}

}  // namespace

std::vector<RefusedSideFile> refused_side_files(const std::filesystem::path& db_path) {
  std::vector<RefusedSideFile> refused;
  const int db = open_for_writing(db_path);
  if (db < 0) return refused;
  ::close(db);
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = db_path;
    side += suffix;
    struct stat st {};
    // lstat looks at the link itself, so a dangling link counts as present and is then refused by
    // O_NOFOLLOW; a file that does not exist is skipped.
    if (::lstat(side.c_str(), &st) != 0) continue;
    const int fd = open_for_writing(side);
    if (fd >= 0) {
      ::close(fd);
      continue;
    }
    // Saved at once, because the calls below, account_name among them, can change errno.
    const int err = errno;
    RefusedSideFile r;
    r.name = path_text(side.filename());
    // Left unset when this account owns the file, which leads refused_side_files_text to quote the
    // system error instead of suggesting a change of owner.
    if (st.st_uid != ::geteuid()) r.owner = account_name(st.st_uid);
    r.system_error = std::error_code(err, std::system_category()).message();
    refused.push_back(std::move(r));
  }
  return refused;
}

std::optional<std::string> refused_side_files_text(const std::vector<RefusedSideFile>& refused) {
  if (refused.empty()) return std::nullopt;
  const bool several = refused.size() > 1;
  const std::string files = std::string(several ? "The files " : "The file ") + names_text(refused);
  const std::string fine = " Your data itself is fine: ";
  const auto& owner = refused.front().owner;
  if (owner) {
    return files + " beside your database " + (several ? "belong" : "belongs") +
           " to another account (" + *owner + "), so Quillbee can’t open the database from yours." +
           fine + "give " + (several ? "them" : "it") +
           " back to your account (for example with “sudo chown”) and open Quillbee again.";
  }
  return files + " beside your database can’t be opened for writing (" +
         refused.front().system_error + "), so Quillbee can’t open the database." + fine +
         "once " + (several ? "they can" : "it can") + " be written again, open Quillbee again.";
}

}  // namespace quillbee
