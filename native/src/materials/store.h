// The Materials folder: imported copies with unique stamped names, the
// guarded reads and the deletion of a stored file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "lib/json.h"
#include "lib/result.h"
#include "lib/time_util.h"

namespace quillbee::materials {

inline constexpr std::uint64_t kMaxImportBytes = 536870912;  // 512 MiB, inclusive
inline constexpr size_t kMaxTextChars = 400000;

struct ImportedMaterial {
  std::string stored_path;
  std::string original_name;
  std::uint64_t size_bytes = 0;
  std::string kind;
};
OrderedJson to_json(const ImportedMaterial& m);

// Copies src into the folder as "{stamp}-{sanitised name}", the stamp being
// `now` in local time. An existing stored file is never replaced: a clash
// (another import in the same millisecond) gets " (2)", " (3)", … before the
// extension. The copy is created without execute permission.
Result<ImportedMaterial> import_material(const std::filesystem::path& materials_dir,
                                         const std::filesystem::path& src, SystemTime now);

// The first 400,000 characters of a stored plain-text material.
Result<std::string> read_material_text(const std::filesystem::path& materials_dir,
                                       const std::filesystem::path& path);

inline constexpr const char* kNotARegularFile = "Only individual files can be read.";
inline constexpr const char* kLargerThanImportLimit = "That file is larger than 512 MB.";

// The whole file's bytes; a failure is the system's text. Only a regular file
// is read (a pipe or device would block or never end: kNotARegularFile), and
// the bytes actually read are counted against `max_bytes`, since a file's
// reported size can be wrong (files under /proc report 0): past it the read
// fails with `too_large`.
Result<std::string> read_whole_file(const std::filesystem::path& path,
                                    std::uint64_t max_bytes = UINT64_MAX,
                                    const char* too_large = kLargerThanImportLimit);

// The first `count` bytes of a regular file (fewer when it is shorter).
Result<std::string> read_file_head(const std::filesystem::path& path, std::size_t count);

// Deletes a stored file; a path that is already gone counts as deleted.
Status delete_material_file(const std::filesystem::path& materials_dir,
                            const std::filesystem::path& path);

}  // namespace quillbee::materials
