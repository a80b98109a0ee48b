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

// Compressed in pieces on several threads, the stream must still be one
// member that unpacks to the input, whatever the input's length against the
// pieces' (one byte short of, at and past a boundary) and the thread count.
TEST(GzipBytes, InPiecesGunzipsToTheSameBytes) {
  const std::string text = random_text(3 * kGzipPiece + 1);
  const size_t lengths[] = {2 * kGzipPiece - 1, 2 * kGzipPiece, 2 * kGzipPiece + 1,
                            3 * kGzipPiece + 1};
  for (size_t length : lengths) {
    const std::string bytes = text.substr(0, length);
    for (unsigned threads : {2u, 3u, 8u}) {
      const std::string packed = gzip_bytes(bytes, kGzipFastest, threads);
      EXPECT_EQ(packed.substr(0, 3), "\x1f\x8b\x08") << length << " on " << threads;
      EXPECT_EQ(gunzip(packed), bytes) << length << " on " << threads;
    }
  }
  const std::string zeros(5 * kGzipPiece, '\0');
  EXPECT_EQ(gunzip(gzip_bytes(zeros, Z_DEFAULT_COMPRESSION, 4)), zeros);
}

// Each piece is primed with the window before it: a block of noise repeated
// through the input compresses to about one copy of the noise, as in one pass,
// instead of one copy a piece.
TEST(GzipBytes, InPiecesMatchesReachBackAcrossAPiecesStart) {
  std::mt19937 gen(11);
  std::string noise(20 * 1024, '\0');
  for (auto& c : noise) c = static_cast<char>(gen());
  std::string bytes;
  while (bytes.size() < 6 * kGzipPiece) bytes += noise;
  const size_t whole = gzip_bytes(bytes).size();
  const std::string packed = gzip_bytes(bytes, kGzipFastest, 4);
  EXPECT_EQ(gunzip(packed), bytes);
  EXPECT_LT(packed.size(), whole + noise.size() / 2) << "one pass: " << whole;
}

std::string gunzip_with_limit(const std::string& packed, std::uint64_t limit, GunzipEnd& end) {
  std::string out;
  end = gunzip_to(packed, limit, [&](std::string_view piece) {
    EXPECT_LE(piece.size(), 1u << 20);
    out += piece;
    return true;
  });
  return out;
}

TEST(GunzipTo, HandsOnExactlyOneWholeMemberWithinTheLimit) {
  const std::string text = random_text(3 << 20);
  const std::string packed = gzip_bytes(text);
  struct Case {
    const char* name;
    std::string packed;
    std::uint64_t limit;
    GunzipEnd end;
  } cases[] = {
      {"whole", packed, text.size() + 1, GunzipEnd::Complete},
      {"exactly at the limit", packed, text.size(), GunzipEnd::Complete},
      {"one byte past the limit", packed, text.size() - 1, GunzipEnd::TooLarge},
      {"pieces joined on threads", gzip_bytes(text, kGzipFastest, 3), text.size(), GunzipEnd::Complete},
      {"empty input", "", 100, GunzipEnd::Damaged},
      {"not gzip", "SQLite format 3", 100, GunzipEnd::Damaged},
      {"cut short", packed.substr(0, packed.size() / 2), text.size(), GunzipEnd::Damaged},
      {"without its trailer", packed.substr(0, packed.size() - 8), text.size(), GunzipEnd::Damaged},
      {"a second member after it", packed + gzip_bytes("x"), text.size() + 1, GunzipEnd::Damaged},
  };
  for (const auto& c : cases) {
    GunzipEnd end{};
    const std::string out = gunzip_with_limit(c.packed, c.limit, end);
    EXPECT_EQ(end, c.end) << c.name;
    EXPECT_LE(out.size(), c.limit) << c.name;
    if (c.end == GunzipEnd::Complete) {
      EXPECT_EQ(out, text) << c.name;
    }
  }
  EXPECT_TRUE(looks_gzipped(packed));
  EXPECT_FALSE(looks_gzipped(std::string("SQLite format 3\0", 16)));
}

TEST(GunzipTo, StopsWhenTheSinkDoes) {
  const std::string packed = gzip_bytes(random_text(3 << 20));
  int pieces = 0;
  EXPECT_EQ(gunzip_to(packed, 10u << 20, [&](std::string_view) { return ++pieces < 2; }),
            GunzipEnd::SinkStopped);
  EXPECT_EQ(pieces, 2);
}

}  // namespace
}  // namespace quillbee
