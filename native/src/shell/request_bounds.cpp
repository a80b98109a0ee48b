/*
 * Judges a body by path, raw flag and declared length alone, settling a missing length first
 * because the later checks dereference it.
 */
#include "shell/request_bounds.h"

namespace quillbee::shell {

std::optional<BodyRefusal> refuse_body(std::string_view path, bool raw_bytes,
                                       std::optional<std::uint64_t> length) {
  const bool command = path.substr(0, 5) == "/ipc/";
  // Without a declared length the body could only be bounded by reading it.
  if (!length) {
    if (!command) return BodyRefusal{413, "Requests for pages and files carry no body."};
    return BodyRefusal{411, "Send the request with its length (Content-Length)."};
  }
  if (!command) {
    if (*length == 0) return std::nullopt;
    return BodyRefusal{413, "Requests for pages and files carry no body."};
  }
  // The limits are inclusive: 512 << 20 is 536870912 bytes, so a raw body of exactly that size
  // passes and one byte more gets 413.
  if (raw_bytes && *length > kLargestRawBody)
    return BodyRefusal{413, "This file is larger than 512 MB, more than Quillbee accepts."};
  if (!raw_bytes && *length > kLargestJsonBody)
    return BodyRefusal{413, "This request is larger than 64 MB, more than a command accepts."};
  return std::nullopt;
}

}  // namespace quillbee::shell
