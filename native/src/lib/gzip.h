// Whole files sent to the cloud travel as one gzip stream (RFC 1952), the
// format every gunzip and the browsers' decompression streams read.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillbee {

// zlib's fastest level, as `gzip -1`. On a database of notes its output is
// about 3% larger than the default level's, and it takes well under half the
// time (2.2 s against 5.5 s for 100 MB here).
inline constexpr int kGzipFastest = 1;

// Inputs smaller than this are compressed on the calling thread alone: the
// pieces of a parallel run are this size, and below two of them a thread
// costs more than it saves.
inline constexpr size_t kGzipPiece = 1 << 20;

// The bytes as one gzip member. With `threads` above 1 and an input of
// several pieces, the pieces are compressed on that many threads at once, each
// primed with the 32 KiB before it (so matches still reach back across a
// piece's start) and ended on a byte boundary, and the results are joined into
// the one deflate stream a single pass would have written, give or take a few
// bytes a piece. Never fails for want of anything but memory (which throws, as
// any allocation here does).
std::string gzip_bytes(std::string_view bytes, int level = kGzipFastest, unsigned threads = 1);

// Whether the bytes begin as a gzip stream does. A SQLite file begins with
// "SQLite format 3", so the two are never taken for each other.
bool looks_gzipped(std::string_view bytes);

// How unpacking a gzip stream ended.
enum class GunzipEnd {
  Complete,     // exactly one whole member, all of it handed on
  Damaged,      // not gzip, cut short, a bad check value, or bytes after the member
  TooLarge,     // the output went past the limit; what was handed on stops below it
  SinkStopped,  // the sink answered false
};

// Unpacks `packed`, which must be one gzip member with nothing after it,
// handing the output to `sink` a piece of at most 1 MiB at a time, so that the
// whole of it is never held at once. Stops before handing on a piece that
// would take the output past `limit` bytes: a few kilobytes of crafted gzip
// can unpack to gigabytes.
GunzipEnd gunzip_to(std::string_view packed, std::uint64_t limit,
                    const std::function<bool(std::string_view)>& sink);

}  // namespace quillbee
