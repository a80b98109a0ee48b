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

// The bytes as one gzip member. Never fails for want of anything but memory
// (which throws, as any allocation here does).
std::string gzip_bytes(std::string_view bytes, int level = kGzipFastest);

}  // namespace quillbee
