// One Quillbee per data folder. Two programs on one folder would each keep
// their own connection, scheduler and temporary copies: restores and sync
// downloads would find the database held, and backups and sweeps would run
// twice. A program claims its data folder before start-up touches anything in
// it (no launch backup, no migration, no sweep of a refused launch), with an
// advisory lock (flock) on "quillbee.lock" in the folder, held until the
// process ends. The lock is a file of its own, not the folder: the folder's
// own lock (backup/folder_lock.h) is taken shared by every temporary copy.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>

#include "lib/result.h"

namespace quillbee {

inline constexpr const char* kDataFolderLockName = "quillbee.lock";

// The refusal of a second program on the folder.
std::string data_folder_in_use_text(const std::filesystem::path& data_dir);

class DataFolderClaim {
 public:
  DataFolderClaim(DataFolderClaim&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DataFolderClaim& operator=(DataFolderClaim&&) = delete;
  DataFolderClaim(const DataFolderClaim&) = delete;
  ~DataFolderClaim();
  // Whether the lock is held (a folder where no lock file can be made is
  // claimed without one).
  bool held() const { return fd_ >= 0; }

 private:
  friend Result<DataFolderClaim> claim_data_folder(const std::filesystem::path& data_dir,
                                                   std::chrono::milliseconds wait);
  explicit DataFolderClaim(int fd) : fd_(fd) {}
  int fd_;
};

// Makes the folder when it is missing and takes its lock, waiting at most
// `wait` for another program to let go of it. Fails with
// data_folder_in_use_text when another program holds it. A folder that cannot
// be made, or where the lock file can be neither made nor opened (a read-only
// folder), gives a claim that holds nothing: start-up then says what is wrong
// with the folder.
Result<DataFolderClaim> claim_data_folder(const std::filesystem::path& data_dir,
                                          std::chrono::milliseconds wait = {});

}  // namespace quillbee
