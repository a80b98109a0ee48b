// The guarded read of a stored PDF: only a file inside the Materials folder,
// only a real PDF, and only up to the size the AI provider accepts. Serves
// material_read_pdf and the AI request alike.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "lib/result.h"
#include "materials/library.h"

namespace quillbee::materials {

inline constexpr std::uintmax_t kPdfLimitBytes = 30u * 1024u * 1024u;  // inclusive
inline constexpr const char* kNotAPdf = "That file is not a PDF.";
inline constexpr const char* kPdfTooLarge =
    "PDFs over 30 MB are too large to send to the AI provider.";

// The file's bytes, or one of the texts above, or the system's own text when
// the file cannot be read.
Result<std::string> read_pdf_for_ai(const std::filesystem::path& materials_dir,
                                    const std::string& path);

}  // namespace quillbee::materials
