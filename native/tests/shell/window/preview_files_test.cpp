// Stored materials are served from the Materials folder and from nowhere else.
#include "shell/window/preview_files.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quillbee::shell {
namespace {

namespace fs = std::filesystem;
using quillbee::testing::TempDir;
using quillbee::testing::write_file;

// "/a b/c" → "/a%20b/c", as the page's preview addresses spell paths.
std::string address(const fs::path& p) {
  // Slashes stay as separators, and dots stay so that ".." reaches the resolver as written. Other
  // bytes are escaped one at a time, so a letter of two UTF-8 bytes becomes two escapes.
  std::string out;
  // The unsigned type matters: isalnum is undefined for negative values, which bytes above 127
  // would be where char is signed.
  for (unsigned char c : p.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the closing zero; a space, 0x20, becomes
      // %20.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

TEST(PreviewFiles, ServesOnlyFilesInsideTheMaterialsFolder) {
  TempDir tmp;
  const fs::path materials = tmp / "Materials";
  fs::create_directories(materials / "sub");
  write_file(materials / "notes 1.pdf", "%PDF");
  write_file(materials / "sub" / "photo.PNG", "png");
  write_file(tmp / "quillbee.sqlite3", "db");
  // This folder's path begins with the same text as Materials, so comparing bare string prefixes
  // would wrongly let x.pdf through.
  fs::create_directories(tmp / "Materials-other");
  write_file(tmp / "Materials-other" / "x.pdf", "x");
  // Both links sit inside Materials but lead out of it, one to the database and one to the parent
  // folder. Only a check made after links are followed can refuse them.
  fs::create_symlink(tmp / "quillbee.sqlite3", materials / "link.pdf");
  fs::create_directory_symlink(tmp.path(), materials / "up");

  struct Case {
    std::string url;
    bool served;
  };
  // What counts is where a path ends up, not how it is spelled: "sub/../notes 1.pdf" stays inside
  // and is served. Escaped slashes must be decoded before that check, or %2F..%2F would pass as
  // part of a file name.
  const Case cases[] = {
      {address(materials / "notes 1.pdf"), true},
      {address(materials / "sub" / "photo.PNG"), true},
      {address(materials / "sub" / ".." / "notes 1.pdf"), true},
      {address(materials / "missing.pdf"), false},
      {address(materials), false},
      {address(materials / "sub"), false},
      {address(materials / ".." / "quillbee.sqlite3"), false},
      {address(tmp / "quillbee.sqlite3"), false},
      {address(tmp / "Materials-other" / "x.pdf"), false},
      {address(materials / "link.pdf"), false},
      {address(materials / "up" / "quillbee.sqlite3"), false},
      {address(materials) + "%2F..%2Fquillbee.sqlite3", false},
      {address(materials / "notes 1.pdf") + "%00.png", false},
      {"/etc/passwd", false},
      {"relative/notes.pdf", false},
      {"%zz", false},
      {"", false},
  };
  for (const Case& c : cases) {
    auto target = resolve_preview(materials, c.url);
    EXPECT_EQ(target.has_value(), c.served) << c.url;
    if (target) {
      // Making a canonical path canonical again changes nothing, so equality shows that the target
      // holds no links or ".." parts.
      EXPECT_EQ(target->path, fs::canonical(target->path));
    }
  }
  EXPECT_EQ(resolve_preview(materials, address(materials / "notes 1.pdf"))->mime,
            "application/pdf");
  // The stored name ends in .PNG, so the extension is matched without regard to case.
  EXPECT_EQ(resolve_preview(materials, address(materials / "sub" / "photo.PNG"))->mime,
            "image/png");
}

TEST(PreviewFiles, MaterialsFolderMissingServesNothing) {
  TempDir tmp;
  write_file(tmp / "a.pdf", "x");
  // The file itself exists; with no Materials folder to hold it, the answer is an empty result and
  // not an exception.
  EXPECT_FALSE(resolve_preview(tmp / "Materials", address(tmp / "a.pdf")).has_value());
}

TEST(PreviewFiles, PercentDecoding) {
  EXPECT_EQ(percent_decode("/a%20b/%C3%A9"), "/a b/\xC3\xA9");
  // Decoding makes one pass: %25 becomes a percent sign that is not read again as the start of
  // another escape.
  EXPECT_EQ(percent_decode("100%25"), "100%");
  EXPECT_EQ(percent_decode("plain"), "plain");
  // A cut-off or non-hex escape fails the whole decoding instead of being kept as plain text.
  EXPECT_FALSE(percent_decode("%4").has_value());
  EXPECT_FALSE(percent_decode("%").has_value());
  EXPECT_FALSE(percent_decode("%g0").has_value());
  // C file calls end a name at a zero byte, so "a%00b" would be checked as one name and opened as
  // "a".
  EXPECT_FALSE(percent_decode("a%00b").has_value());
}

TEST(PreviewFiles, KindsAPageCannotShowStayOpaque) {
  EXPECT_EQ(preview_mime("a.JPG"), "image/jpeg");
  EXPECT_EQ(preview_mime("a.md"), "text/plain; charset=utf-8");
  // Pages and scripts get the opaque type, so a browser does not render or run them from the
  // preview.
  EXPECT_EQ(preview_mime("a.html"), "application/octet-stream");
  EXPECT_EQ(preview_mime("a.js"), "application/octet-stream");
  EXPECT_EQ(preview_mime("noext"), "application/octet-stream");
}

// Files stored while long names lost their extensions are served by what they
// hold: a PDF as a PDF (not an empty frame), a picture as a picture.
TEST(PreviewFiles, AFileWithoutAKnownExtensionIsServedByItsFirstBytes) {
  TempDir tmp;
  const fs::path materials = tmp / "Materials";
  fs::create_directories(materials);
  struct Case {
    std::string name, content, mime;
  };
  // The first two names are both 80 characters long: a 20-character prefix plus 60 letters, or 58
  // letters and ".p", the stump of an extension. The PNG and WebP samples hold zero bytes, so
  // their length of 16 is given explicitly.
  const Case cases[] = {
      {"20260314-091502-026-" + std::string(60, 'b'), "%PDF-1.7\n...", "application/pdf"},
      {"20260314-091502-026-" + std::string(58, 'b') + ".p", "%PDF-1.4", "application/pdf"},
      {"photo", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png"},
      {"photo2", "\xFF\xD8\xFF\xE0JFIF", "image/jpeg"},
      {"anim", "GIF89a....", "image/gif"},
      {"pic", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
      {"notes", "# Week 1", "application/octet-stream"},
      {"empty", "", "application/octet-stream"},
      // An extension that gives a type decides.
      {"real.png", "%PDF-1.4", "image/png"},
  };
  for (const Case& c : cases) {
    write_file(materials / c.name, c.content);
    auto target = resolve_preview(materials, address(materials / c.name));
    ASSERT_TRUE(target.has_value()) << c.name;
    EXPECT_EQ(target->mime, c.mime) << c.name;
  }
}

TEST(PreviewFiles, PolicySandboxesWhatItServes) {
  const std::string policy(kPreviewPolicy);
  // The semicolon right after sandbox means that no permission follows it, and the search for
  // "allow-" below confirms that none appears later.
  EXPECT_EQ(policy.rfind("sandbox;", 0), 0u);
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
  EXPECT_EQ(policy.find("script-src"), std::string::npos);
  EXPECT_EQ(policy.find("allow-"), std::string::npos);
  EXPECT_EQ(preview_policy("image/svg+xml"), kPreviewPolicy);
  EXPECT_EQ(preview_policy("text/plain; charset=utf-8"), kPreviewPolicy);
  EXPECT_EQ(preview_policy("application/octet-stream"), kPreviewPolicy);
  EXPECT_EQ(preview_policy("application/pdf"), "");  // the view's own viewer needs its script
}

}  // namespace
}  // namespace quillbee::shell
