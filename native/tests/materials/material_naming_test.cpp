/*
 * Pins down how material names are cleaned, cut, sorted into kinds and taken apart. The functions
 * work on text alone, so each test is a table or list of inputs with exact results and needs no
 * files. Lengths are counted in characters, while the strings hold UTF-8 bytes, which is why many
 * inputs are built from multi-byte letters.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include "materials/naming.h"

namespace quillbee::materials {
namespace {

// Letters and digits of any script stay, as do space, dot, hyphen and underscore; any other
// character becomes one underscore, so a four-byte emoji gives a single "_". Outer spaces go first
// and leading dots after them, which is why ". x" keeps its space. A name with nothing left
// becomes "file".
TEST(SanitizeFileName, KeepsLettersDigitsAndFourMarks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Lecture 3: Graphs.PDF", "Lecture 3_ Graphs.PDF"},
      {"..hidden.txt", "hidden.txt"},
      {"###", "___"},
      {"...", "file"},
      {"", "file"},
      {"   ", "file"},
      {"  notes-v2_final.md  ", "notes-v2_final.md"},
      {"Über Ärger – 東京 ١٢٣.pdf", "Über Ärger _ 東京 ١٢٣.pdf"},
      {"a/b\\c\td\x01", "a_b_c_d_"},
      {"emoji 😀.png", "emoji _.png"},
      {". x", " x"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_file_name(c.in), c.out) << c.in;
}

TEST(SanitizeFileName, CutsToEightyCharactersNotBytes) {
  std::string ascii(100, 'a');
  EXPECT_EQ(sanitize_file_name(ascii), std::string(80, 'a'));
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "é";
  std::string expected;
  for (int i = 0; i < 80; ++i) expected += "é";
  EXPECT_EQ(sanitize_file_name(wide), expected);
}

// A 120-character PDF stored without ".pdf" is served as bytes and shows an
// empty frame; a long ".md" could no longer be read as text.
TEST(SanitizeFileName, ALongNameIsCutInItsStemAndKeepsItsExtension) {
  // Each "é" takes two bytes, so a cut made by bytes would keep too few letters or split one. The
  // limit covers stem and extension together: 77 letters plus ".md" make 80.
  std::string wide_stem;
  for (int i = 0; i < 100; ++i) wide_stem += "é";
  std::string wide_kept;
  for (int i = 0; i < 77; ++i) wide_kept += "é";
  const std::string long_ext(17, 'x');
  // Only the last extension is kept: 71 letters plus ".markdown" make 80, and ".tar" is lost with
  // the stem. A 17-letter ending, or the text after the dot in "Chapter 1. www", does not count as
  // an extension, so those names are simply cut at 80.
  struct Case {
    std::string in, out;
  } cases[] = {
      {std::string(116, 'b') + ".pdf", std::string(76, 'b') + ".pdf"},
      {std::string(79, 'b') + ".pdf", std::string(76, 'b') + ".pdf"},
      {std::string(76, 'b') + ".pdf", std::string(76, 'b') + ".pdf"},
      {wide_stem + ".md", wide_kept + ".md"},
      {std::string(100, 'n') + ".tar.markdown", std::string(71, 'n') + ".markdown"},
      {std::string(70, 'n') + "." + long_ext, (std::string(70, 'n') + "." + long_ext).substr(0, 80)},
      {"Chapter 1. " + std::string(90, 'w'), ("Chapter 1. " + std::string(90, 'w')).substr(0, 80)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sanitize_file_name(c.in), c.out) << c.in;
    EXPECT_LE(g_utf8_strlen(sanitize_file_name(c.in).c_str(), -1), 80) << c.in;
  }
}

// The last extension decides, so "a.tar.txt" is text. A leading dot starts a name and not an
// extension, which makes ".txt" other.
TEST(MaterialKind, ByExtensionInAsciiLowerCase) {
  struct Case {
    std::string name, kind;
  } cases[] = {
      {"a.pdf", "pdf"},       {"a.PDF", "pdf"},        {"a.docx", "document"},
      {"a.pages", "document"}, {"a.Key", "slides"},    {"a.odp", "slides"},
      {"a.HEIC", "image"},    {"a.tiff", "image"},     {"a.md", "text"},
      {"a.markdown", "text"}, {"a.csv", "text"},       {"a.zip", "other"},
      {"README", "other"},    {".txt", "other"},       {"a.tar.txt", "text"},
      {"a.", "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(material_kind_of(c.name), c.kind) << c.name;
}

TEST(LastComponent, IgnoresTrailingSlashesAndDots) {
  EXPECT_EQ(last_component("../quillbee.sqlite3"), "quillbee.sqlite3");
  EXPECT_EQ(last_component("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(last_component("a/b/"), "b");
  EXPECT_EQ(last_component("a/./"), "a");
  EXPECT_EQ(last_component(""), std::nullopt);
  EXPECT_EQ(last_component("/"), std::nullopt);
  // A path ending in ".." has no name to give; "a/.." is not resolved to a parent.
  EXPECT_EQ(last_component(".."), std::nullopt);
  EXPECT_EQ(last_component("a/.."), std::nullopt);
  EXPECT_EQ(last_component("./"), std::nullopt);
}

// Only what follows the last dot is replaced, and a leading dot belongs to the name, so ".hidden"
// gets the extension added.
TEST(WithExtension, ReplacesOrAdds) {
  EXPECT_EQ(with_extension("/d/quillbee.sqlite3", "restoring"), "/d/quillbee.restoring");
  EXPECT_EQ(with_extension("/d/a.tar.gz", "copying"), "/d/a.tar.copying");
  EXPECT_EQ(with_extension("/d/file", "importing"), "/d/file.importing");
  EXPECT_EQ(with_extension("/d/.hidden", "copying"), "/d/.hidden.copying");
}

}  // namespace
}  // namespace quillbee::materials
