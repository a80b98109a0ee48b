// How large a request body the headless shell reads, decided from the request
// line and headers before a byte of the body is taken in. The largest body
// any caller sends is the database file itself, as the raw body of a sync
// replacement; a JSON command's arguments are far smaller.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbee::shell {

// A database file far above any real one (a student's years of notes, plans
// and cards come to a few megabytes) yet far below the machine's memory.
inline constexpr std::uint64_t kLargestRawBody = 512ull << 20;
// A command's JSON arguments: the longest are statement lists carrying note
// texts, each at most the database's longest value.
inline constexpr std::uint64_t kLargestJsonBody = 64ull << 20;

struct BodyRefusal {
  unsigned status;
  std::string text;
};

// Nothing when the body may be read; otherwise the answer to send instead.
// `length` is the declared Content-Length, absent when the body comes in
// chunks of unknown total.
std::optional<BodyRefusal> refuse_body(std::string_view path, bool raw_bytes,
                                       std::optional<std::uint64_t> length);

}  // namespace quillbee::shell
