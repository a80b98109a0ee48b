/*
 * Checks, repairs, shortens and trims UTF-8 text. Everything rests on sequence_length, which
 * answers a positive length for a valid sequence and a negative one for bytes to be replaced
 * together; the scans advance by that amount, so it must never be 0.
 */
#include "lib/utf8.h"

namespace quillbee {
namespace {

// Length of the valid sequence starting at i, or the length of the maximal
// invalid prefix (at least 1) negated.
int sequence_length(std::string_view s, size_t i) {
  auto b = [&](size_t k) -> unsigned { return static_cast<unsigned char>(s[k]); };
  unsigned c = b(i);
  if (c < 0x80) return 1;
  int need;
  // Only the second byte's range depends on the first. The narrowed ranges shut out overlong forms
  // (after E0 and F0), surrogates (after ED) and values above U+10FFFF (after F4).
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) need = 1;
  else if (c == 0xE0) { need = 2; lo = 0xA0; }
  else if (c >= 0xE1 && c <= 0xEC) need = 2;
  else if (c == 0xED) { need = 2; hi = 0x9F; }
  else if (c >= 0xEE && c <= 0xEF) need = 2;
  else if (c == 0xF0) { need = 3; lo = 0x90; }
  else if (c >= 0xF1 && c <= 0xF3) need = 3;
  else if (c == 0xF4) { need = 3; hi = 0x8F; }
  else return -1;
  for (int k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return -k;
    unsigned d = b(i + k);
    unsigned l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    // k counts the bytes that were still acceptable, the first included: E2 82 41 gives -2, so one
    // U+FFFD replaces two bytes and 41 is read afresh.
    if (d < l || d > h) return -k;
  }
  return need + 1;
}

// Expects len to be a positive answer of sequence_length for the same i; nothing is checked again
// here.
char32_t decode_at(std::string_view s, size_t i, int len) {
  auto b = [&](size_t k) -> char32_t { return static_cast<unsigned char>(s[k]); };
  switch (len) {
    case 1: return b(i);
    case 2: return ((b(i) & 0x1F) << 6) | (b(i + 1) & 0x3F);
    case 3: return ((b(i) & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    default:
      return ((b(i) & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) |
             (b(i + 3) & 0x3F);
  }
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    int n = sequence_length(s, i);
    if (n < 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_lossy(std::string_view s) {
  if (is_valid_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    int n = sequence_length(s, i);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      i += -n;
    }
  }
  return out;
}

std::string path_text(const std::filesystem::path& p) { return utf8_lossy(p.native()); }

namespace {

constexpr std::size_t kMessageHeadBytes = 160;
constexpr std::size_t kMessageTailBytes = 80;

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string text_in_message(std::string_view text) {
  std::string whole = utf8_lossy(text);
  // The 3 is the size of "…" in bytes, so text is cut only when that makes it shorter.
  if (whole.size() <= kMessageHeadBytes + kMessageTailBytes + 3) return whole;
  // Both cuts move off continuation bytes, the head backwards and the tail forwards, so no
  // character is split and neither piece outgrows its limit.
  std::size_t head = kMessageHeadBytes;
  while (head > 0 && is_continuation(whole[head])) --head;
  std::size_t tail = whole.size() - kMessageTailBytes;
  while (tail < whole.size() && is_continuation(whole[tail])) ++tail;
  return whole.substr(0, head) + "…" + whole.substr(tail);
}

std::string path_in_message(const std::filesystem::path& p) { return text_in_message(p.native()); }

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_whitespace(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    int n = sequence_length(s, start);
    if (n < 0 || !is_unicode_whitespace(decode_at(s, start, n))) break;
    start += n;
  }
  size_t end = start;
  // The end is found by scanning forwards and remembering where the last non-blank character
  // stopped: " a b " gives start 1 and end 4. Text of blanks alone leaves both at its size and
  // yields an empty view.
  size_t last_non_ws_end = start;
  while (end < s.size()) {
    int n = sequence_length(s, end);
    bool ws = false;
    if (n > 0) ws = is_unicode_whitespace(decode_at(s, end, n));
    else n = 1;
    end += n;
    if (!ws) last_non_ws_end = end;
  }
  return s.substr(start, last_non_ws_end - start);
}

}  // namespace quillbee
