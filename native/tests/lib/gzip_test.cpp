// The gzip stream must be one any gunzip reads back to the very same bytes.
#include "lib/gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "support/gunzip.h"

namespace quillbee {
namespace {

using testing_support::gunzip;

std::string random_text(size_t size) {
  std::mt19937 gen(7);
  std::string out(size, '\0');
  for (auto& c : out) c = "0123456789abcdef"[gen() % 16];
  return out;
}

TEST(GzipBytes, GunzipsToTheSameBytes) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"a NUL inside", std::string("SQLite format 3\0 and more", 25)},
      // several times the output piece, so the output is gathered over many rounds
      {"megabytes of half-compressible text", random_text(5 << 20)},
      {"a run of zeros", std::string(3 << 20, '\0')},
  };
  for (const auto& c : cases) {
    const std::string packed = gzip_bytes(c.bytes);
    ASSERT_GE(packed.size(), 18u) << c.name;  // header and trailer
    EXPECT_EQ(packed.substr(0, 3), "\x1f\x8b\x08") << c.name;
    EXPECT_EQ(gunzip(packed), c.bytes) << c.name;
  }
}

TEST(GzipBytes, CompressesAtAnyLevel) {
  const std::string text = random_text(1 << 20);
  for (int level : {kGzipFastest, Z_DEFAULT_COMPRESSION, 9}) {
    const std::string packed = gzip_bytes(text, level);
    EXPECT_LT(packed.size(), text.size()) << level;
    EXPECT_EQ(gunzip(packed), text) << level;
  }
}

}  // namespace
}  // namespace quillbee
