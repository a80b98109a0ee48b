// Stored materials as the page previews them (pictures, PDFs in a frame, text). Both shells serve
// them: the window through its file-preview scheme, the headless shell under /preview/. Only files
// inside the Materials folder are served, judged on canonical paths so that neither "..", a
// symbolic link nor an encoded slash leads out of it. Kept free of GTK and HTTP so both use it.
#pragma once
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "materials/library.h"

namespace quillbee::shell {

/**
 * Sent with every preview. The file is shown as a document of no origin that runs no script, may
 * load nothing but its own pictures and cannot submit, navigate its parent or open windows: a
 * material is data, never a page that could reach the program.
 */
inline constexpr std::string_view kPreviewPolicy =
    "sandbox; default-src 'none'; img-src 'self' data:; media-src 'self'; "
    "style-src 'unsafe-inline'; font-src 'self' data:; form-action 'none'; base-uri 'none'";

/**
 * The policy for one preview. A PDF is shown by the web view's own viewer, which runs only its
 * own script and breaks under any page policy; the file itself cannot script the view. Every other
 * kind (pictures, SVG included, text and media) gets the sandbox.
 */
inline std::string_view preview_policy(std::string_view mime) {
  return mime == "application/pdf" ? std::string_view() : kPreviewPolicy;
}

struct PreviewTarget {
  std::filesystem::path path;  // canonical, inside the Materials folder
  std::string mime;
};

/** "%41" → "A"; nothing when an escape is malformed or decodes to a NUL byte. */
inline std::optional<std::string> percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hex(text[i + 1]);
      int lo = hex(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    if (c == '\0') return std::nullopt;
    out += c;
  }
  return out;
}

/** The Content-Type a preview is served with; kinds a page has no use for stay opaque bytes. */
inline std::string preview_mime(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  struct Kind {
    std::string_view ext, mime;
  };
  static constexpr Kind kKinds[] = {
      {".pdf", "application/pdf"},  {".png", "image/png"},
      {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},        {".webp", "image/webp"},
      {".heic", "image/heic"},      {".tif", "image/tiff"},
      {".tiff", "image/tiff"},      {".bmp", "image/bmp"},
      {".svg", "image/svg+xml"},    {".txt", "text/plain; charset=utf-8"},
      {".md", "text/plain; charset=utf-8"}, {".markdown", "text/plain; charset=utf-8"},
      {".csv", "text/plain; charset=utf-8"}, {".mp3", "audio/mpeg"},
      {".m4a", "audio/mp4"},        {".mp4", "video/mp4"},
      {".webm", "video/webm"},
  };
  for (const Kind& k : kKinds)
    if (ext == k.ext) return std::string(k.mime);
  return "application/octet-stream";
}

/**
 * The type a file's first bytes announce, for the kinds a preview shows (PDFs and pictures), or
 * nothing. Files stored before long names kept their extensions have none to go by; text is not
 * guessed at (the page reads it through its own command, not the preview).
 */
inline std::optional<std::string> sniffed_mime(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[12] = {};
  in.read(head, sizeof head);
  const std::string_view bytes(head, static_cast<size_t>(in.gcount()));
  struct Magic {
    std::string_view at_start, mime;
  };
  static constexpr Magic kMagics[] = {
      {"%PDF-", "application/pdf"},
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
  };
  for (const Magic& m : kMagics)
    if (bytes.starts_with(m.at_start)) return std::string(m.mime);
  if (bytes.size() == 12 && bytes.starts_with("RIFF") && bytes.substr(8) == "WEBP")
    return "image/webp";
  return std::nullopt;
}

/** The type a stored file is served with: by its extension, else by its first bytes. */
inline std::string served_mime(const std::filesystem::path& path) {
  std::string by_name = preview_mime(path);
  if (by_name != "application/octet-stream") return by_name;
  return sniffed_mime(path).value_or(by_name);
}

/** Whether `inner` lies strictly below `root`, comparing whole components of canonical paths. */
inline bool lies_below(const std::filesystem::path& root, const std::filesystem::path& inner) {
  auto r = root.begin(), i = inner.begin();
  for (; r != root.end(); ++r, ++i)
    if (i == inner.end() || *r != *i) return false;
  return i != inner.end();
}

/**
 * The stored file that a preview address names, or nothing: a missing file and one outside the
 * Materials folder are refused alike, so probing learns nothing about files elsewhere.
 * `url_path` is the address's path as it arrived (percent-encoded), naming an absolute file path.
 */
inline std::optional<PreviewTarget> resolve_preview(const std::filesystem::path& materials_dir,
                                                    std::string_view url_path) {
  auto decoded = percent_decode(url_path);
  if (!decoded || decoded->empty() || decoded->front() != '/') return std::nullopt;
  std::error_code ec;
  auto root = std::filesystem::canonical(materials_dir, ec);
  if (ec) return std::nullopt;
  auto target = std::filesystem::canonical(std::filesystem::path(*decoded), ec);
  if (ec || !lies_below(root, target)) return std::nullopt;
  if (!std::filesystem::is_regular_file(target, ec)) return std::nullopt;
  return PreviewTarget{target, served_mime(target)};
}

/**
 * The text a refused preview answers with. A stored file deleted or moved behind the program's
 * back says it is missing, which tells nothing of files elsewhere; every other refusal is the
 * same "Not found".
 */
inline const char* preview_refusal(const std::filesystem::path& materials_dir,
                                   std::string_view url_path) {
  auto decoded = percent_decode(url_path);
  if (decoded && !decoded->empty() && decoded->front() == '/' &&
      materials::is_missing_from_folder(materials_dir, std::filesystem::path(*decoded)))
    return materials::kMissingFromLibraryText;
  return "Not found";
}

}  // namespace quillbee::shell
