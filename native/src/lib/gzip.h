// Whole files sent to the cloud travel as one gzip stream (RFC 1952), the
// format every gunzip and the browsers' decompression streams read.
#pragma once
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

}  // namespace quillbee
