#include "materials/pdf_for_ai.h"

#include "materials/library.h"
#include "materials/store.h"

namespace quillbee::materials {

Result<std::string> read_pdf_for_ai(const std::filesystem::path& materials_dir,
                                    const std::string& path) {
  QB_TRY(ensure_in_library(materials_dir, path));
  // The path as given is read (not its canonical form), before the magic and
  // size tests; no more than the limit is read.
  auto bytes = read_whole_file(path, kPdfLimitBytes, kPdfTooLarge);
  if (!bytes && bytes.error() == kPdfTooLarge) {
    // Too large, but the answer for a file that is no PDF at all comes first.
    auto head = read_file_head(path, 4);
    if (!head) return head.failure();
    if (*head != "%PDF") return fail(kNotAPdf);
    return bytes.failure();
  }
  if (!bytes) return bytes.failure();
  if (bytes->size() < 4 || bytes->compare(0, 4, "%PDF") != 0) return fail(kNotAPdf);
  if (bytes->size() > kPdfLimitBytes) return fail(kPdfTooLarge);
  return bytes;
}

}  // namespace quillbee::materials
