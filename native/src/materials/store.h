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

// The whole file's bytes; a failure is the system's text.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// Deletes a stored file; a path that is already gone counts as deleted.
Status delete_material_file(const std::filesystem::path& materials_dir,
                            const std::filesystem::path& path);

}  // namespace quillbee::materials
