#include "lib/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>

namespace quillbee {

std::string gzip_bytes(std::string_view bytes, int level) {
  z_stream z{};
  // 15 bits of window, +16 for the gzip header and trailer rather than zlib's.
  int rc = deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  if (rc == Z_MEM_ERROR) throw std::bad_alloc();
  if (rc != Z_OK) throw std::logic_error("gzip: bad compression settings");
  struct End {
    z_stream& z;
    ~End() { deflateEnd(&z); }
  } end{z};
  // Room is reserved for the worst case but filled a piece at a time: the
  // pages of the reserve that the output never reaches are never touched, so
  // a database costs its compressed size in memory, not its whole size.
  std::string out;
  out.reserve(static_cast<size_t>(deflateBound(&z, static_cast<uLong>(bytes.size()))));
  constexpr size_t kPiece = 1 << 20;
  const auto* next = reinterpret_cast<const Bytef*>(bytes.data());
  size_t left = bytes.size();
  do {
    // zlib counts in 32 bits: a larger input goes in in parts.
    const auto part = static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
    z.next_in = const_cast<Bytef*>(next);
    z.avail_in = part;
    const int flush = part == left ? Z_FINISH : Z_NO_FLUSH;
    do {
      const size_t filled = out.size();
      out.resize(filled + kPiece);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + filled);
      z.avail_out = static_cast<uInt>(kPiece);
      rc = deflate(&z, flush);
      out.resize(filled + kPiece - z.avail_out);
      if (rc == Z_STREAM_ERROR) throw std::logic_error("gzip: stream state lost");
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    next += part;
    left -= part;
  } while (left > 0);
  return out;
}

}  // namespace quillbee
