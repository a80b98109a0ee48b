/*
 * Derives the local zone's name from the target of the /etc/localtime link, falling back to UTC
 * when no name can be had.
 */
#include "lib/time_zone.h"

#include <filesystem>
#include <system_error>

#include "lib/utf8.h"

namespace quillbee {

std::string zone_from_link_target(std::string_view target) {
  constexpr std::string_view marker = "zoneinfo/";
  auto first = target.find(marker);
  if (first == std::string_view::npos) return "UTC";
  auto rest = target.substr(first + marker.size());
  auto second = rest.find(marker);
  if (second != std::string_view::npos) rest = rest.substr(0, second);
  if (rest.empty()) return "UTC";
  return std::string(rest);
}

std::string local_time_zone() {
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/etc/localtime", ec);
  // A regular file in place of the link is an error here too.
  if (ec) return "UTC";
  return zone_from_link_target(utf8_lossy(target.native()));
}

}  // namespace quillbee
