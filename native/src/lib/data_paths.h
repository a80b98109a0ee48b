#pragma once
#include <filesystem>

namespace quillbee {

// The five places derived from the data folder at start-up.
struct DataPaths {
  std::filesystem::path data_dir;
  std::filesystem::path db_path;
  std::filesystem::path backups_dir;
  std::filesystem::path materials_dir;
  std::filesystem::path backup_state_file;

  static DataPaths from_data_dir(const std::filesystem::path& dir) {
    return DataPaths{dir, dir / "quillbee.sqlite3", dir / "Backups", dir / "Materials",
                     dir / "backup-state.json"};
  }
};

}  // namespace quillbee
