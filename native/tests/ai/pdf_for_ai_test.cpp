/*
 * Checks which files read_pdf_for_ai hands over and which refusal it gives for the others. Every
 * test gets a fresh temporary root with a Materials folder inside, so a path can lie within the
 * library, beside it or reach out of it. Refusals are compared with their exact error text.
 */
#include "materials/pdf_for_ai.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace quillbee::materials {
namespace {

namespace fs = std::filesystem;

class PdfForAi : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qb-pdf-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    materials_ = root_ / "Materials";
    fs::create_directories(materials_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path root_, materials_;
};

TEST_F(PdfForAi, ReadsAPdfInsideMaterials) {
  auto p = write(materials_ / "a.pdf", "%PDF-1.7 body");
  auto r = read_pdf_for_ai(materials_, p.string());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, "%PDF-1.7 body");
}

TEST_F(PdfForAi, RefusesOutsidePathsLinksAndSiblings) {
  auto outside = write(root_ / "out.pdf", "%PDF-1.7");
  fs::create_directories(root_ / "Materials2");
  auto sibling = write(root_ / "Materials2" / "s.pdf", "%PDF-1.7");
  fs::create_symlink(outside, materials_ / "link.pdf");
  // Materials2 shares the leading text of Materials, so comparing paths as plain strings would let
  // it in. Missing files outside get the same refusal as existing ones, so the answer doesn't tell
  // whether they exist.
  for (const fs::path& p : {outside, sibling, materials_ / "link.pdf", materials_ / ".." / "out.pdf",
                            materials_ / ".." / "missing.pdf", root_ / "Materials2" / "missing.pdf"}) {
    auto r = read_pdf_for_ai(materials_, p.string());
    ASSERT_FALSE(r.ok()) << p;
    EXPECT_EQ(r.error(), kOutsideLibraryText);
  }
  // A stored file deleted behind the program's back is missing, not outside.
  auto r = read_pdf_for_ai(materials_, (materials_ / "missing.pdf").string());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), kMissingFromLibraryText);
}

TEST_F(PdfForAi, MagicComesBeforeSizeAndTheLimitIsInclusive) {
  // The four magic bytes plus the limit minus 4 make exactly the limit, which passes; one byte
  // more is too large. The last case breaks both rules and must report the magic.
  struct Case {
    std::string bytes;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"%PD", kNotAPdf},
      {"%PDX", kNotAPdf},
      {"XPDF-1.7", kNotAPdf},
      {"%PDF" + std::string(kPdfLimitBytes - 4, 'x'), nullptr},
      {"%PDF" + std::string(kPdfLimitBytes - 3, 'x'), kPdfTooLarge},
      {"%PDX" + std::string(kPdfLimitBytes, 'x'), kNotAPdf},
  };
  for (const auto& c : cases) {
    auto p = write(materials_ / "f.pdf", c.bytes);
    auto r = read_pdf_for_ai(materials_, p.string());
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.bytes.size();
      EXPECT_EQ(r.error(), c.error);
    } else {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(r->size(), c.bytes.size());
    }
  }
}

TEST_F(PdfForAi, AFolderInsideMaterialsGivesTheSystemText) {
  fs::create_directories(materials_ / "dir.pdf");
  auto r = read_pdf_for_ai(materials_, (materials_ / "dir.pdf").string());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Is a directory");
}

}  // namespace
}  // namespace quillbee::materials
