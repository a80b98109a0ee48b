#include "lib/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quillbee {
namespace {

// deflate's window: the most a match may reach back.
constexpr size_t kWindow = 32 * 1024;

struct Deflater {
  z_stream z{};
  Deflater(int level, int window_bits) {
    int rc = deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_OK) throw std::logic_error("gzip: bad compression settings");
  }
  ~Deflater() { deflateEnd(&z); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

struct Inflater {
  z_stream z{};
  explicit Inflater(int window_bits) {
    int rc = inflateInit2(&z, window_bits);
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_OK) throw std::logic_error("gunzip: bad settings");
  }
  ~Inflater() { inflateEnd(&z); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

// Runs all of `bytes` through the stream, ending with `last_flush`, and
// appends what comes out to `out`. Room is reserved for the worst case but
// filled a piece at a time: the pages of the reserve that the output never
// reaches are never touched, so a database costs its compressed size in
// memory, not its whole size.
void deflate_into(z_stream& z, std::string_view bytes, int last_flush, std::string& out) {
  out.reserve(out.size() + static_cast<size_t>(deflateBound(&z, static_cast<uLong>(bytes.size()))) +
              16);
  constexpr size_t kRoom = 1 << 20;
  const auto* next = reinterpret_cast<const Bytef*>(bytes.data());
  size_t left = bytes.size();
  do {
    // zlib counts in 32 bits: a larger input goes in in parts.
    const auto part = static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
    z.next_in = const_cast<Bytef*>(next);
    z.avail_in = part;
    const int flush = part == left ? last_flush : Z_NO_FLUSH;
    int rc;
    do {
      const size_t filled = out.size();
      out.resize(filled + kRoom);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + filled);
      z.avail_out = static_cast<uInt>(kRoom);
      rc = deflate(&z, flush);
      out.resize(filled + kRoom - z.avail_out);
      if (rc == Z_STREAM_ERROR) throw std::logic_error("gzip: stream state lost");
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    next += part;
    left -= part;
  } while (left > 0);
}

std::string gzip_on_one_thread(std::string_view bytes, int level) {
  // 15 bits of window, +16 for the gzip header and trailer rather than zlib's.
  Deflater d(level, 15 + 16);
  std::string out;
  deflate_into(d.z, bytes, Z_FINISH, out);
  return out;
}

void put_le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// One piece of a parallel run: raw deflate (the header and trailer are the
// joined stream's), primed with the window before it. Every piece but the
// last ends with a sync flush, which closes its blocks on a byte boundary
// without marking any of them final, so the next piece's blocks follow on
// directly.
struct Piece {
  std::string out;
  std::uint32_t crc = 0;
  size_t size = 0;  // of the input it holds
};

void compress_piece(std::string_view all, size_t start, size_t size, int level, Piece& piece) {
  piece.size = size;
  Deflater d(level, -15);
  if (start > 0) {
    const size_t primed = std::min(kWindow, start);
    int rc = deflateSetDictionary(
        &d.z, reinterpret_cast<const Bytef*>(all.data() + start - primed), static_cast<uInt>(primed));
    if (rc != Z_OK) throw std::logic_error("gzip: the window could not be primed");
  }
  const std::string_view bytes = all.substr(start, size);
  const bool last = start + size == all.size();
  deflate_into(d.z, bytes, last ? Z_FINISH : Z_SYNC_FLUSH, piece.out);
  piece.crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string gzip_in_pieces(std::string_view bytes, int level, unsigned threads) {
  const size_t count = (bytes.size() + kGzipPiece - 1) / kGzipPiece;
  std::vector<Piece> pieces(count);
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&] {
    try {
      for (size_t i; (i = next.fetch_add(1)) < count;) {
        const size_t start = i * kGzipPiece;
        compress_piece(bytes, start, std::min(kGzipPiece, bytes.size() - start), level, pieces[i]);
      }
    } catch (...) {
      std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
      next.store(count);
    }
  };
  std::vector<std::thread> helpers;
  const unsigned extra = std::min<size_t>(threads, count) - 1;
  helpers.reserve(extra);
  for (unsigned t = 0; t < extra; ++t) helpers.emplace_back(work);
  work();
  for (auto& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);

  size_t total = 18;
  for (const Piece& p : pieces) total += p.out.size();
  std::string out;
  out.reserve(total);
  // The header gzip itself writes with no name and no time: deflate, OS Unix.
  out.append("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  uLong crc = 0;
  for (size_t i = 0; i < count; ++i) {
    out += pieces[i].out;
    crc = crc32_combine(crc, pieces[i].crc, static_cast<z_off_t>(pieces[i].size));
    std::string().swap(pieces[i].out);
  }
  put_le32(out, static_cast<std::uint32_t>(crc));
  put_le32(out, static_cast<std::uint32_t>(bytes.size() & 0xffffffffu));
  return out;
}

}  // namespace

bool looks_gzipped(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

GunzipEnd gunzip_to(std::string_view packed, std::uint64_t limit,
                    const std::function<bool(std::string_view)>& sink) {
  // 15 bits of window, +16: a gzip header and trailer, nothing else.
  Inflater inflater(15 + 16);
  z_stream& z = inflater.z;
  std::string piece(1 << 20, '\0');
  const auto* next = reinterpret_cast<const Bytef*>(packed.data());
  size_t left = packed.size();
  std::uint64_t total = 0;
  for (;;) {
    if (z.avail_in == 0 && left > 0) {
      // zlib counts in 32 bits: a larger input goes in in parts.
      const auto part = static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
      z.next_in = const_cast<Bytef*>(next);
      z.avail_in = part;
      next += part;
      left -= part;
    }
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = static_cast<uInt>(piece.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return GunzipEnd::Damaged;
    const size_t produced = piece.size() - z.avail_out;
    if (produced > limit - total) return GunzipEnd::TooLarge;
    total += produced;
    if (produced > 0 && !sink(std::string_view(piece.data(), produced)))
      return GunzipEnd::SinkStopped;
    if (rc == Z_STREAM_END) return z.avail_in == 0 && left == 0 ? GunzipEnd::Complete
                                                                : GunzipEnd::Damaged;
    // No progress possible: the input ran out before the member's end.
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && left == 0) return GunzipEnd::Damaged;
  }
}

std::string gzip_bytes(std::string_view bytes, int level, unsigned threads) {
  if (threads <= 1 || bytes.size() < 2 * kGzipPiece) return gzip_on_one_thread(bytes, level);
  return gzip_in_pieces(bytes, level, threads);
}

}  // namespace quillbee
