// The Materials folder: imported copies with unique stamped names, the
// guarded reads and the deletion of a stored file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "lib/json.h"
#include "lib/result.h"
#include "lib/time_util.h"

namespace quillbee::materials {

inline constexpr std::uint64_t kMaxImportBytes = 536870912;  // 512 MiB, inclusive
inline constexpr size_t kMaxTextChars = 400000;
// A stored file is first copied under its name with this extension (replacing
// its own); such a file is either being copied now or was left by a killed
// import.
inline constexpr const char* kImportingExtension = "importing";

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
// extension. The copy is created without execute permission, and its content
// and then its name are flushed to the device before it is reported. The
// caller holds the folder's lock shared (backup/folder_lock.h) for the whole
// import, so the start-up sweep leaves the copy in progress alone.
Result<ImportedMaterial> import_material(const std::filesystem::path& materials_dir,
                                         const std::filesystem::path& src, SystemTime now);

// The first 400,000 characters of a stored plain-text material. Its name's
// extension says whether it is text; a name that says nothing (files stored
// while long names lost their extensions) leaves it to `recorded_kind`, the
// kind its materials row was given at import.
Result<std::string> read_material_text(const std::filesystem::path& materials_dir,
                                       const std::filesystem::path& path,
                                       const std::optional<std::string>& recorded_kind = {});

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
