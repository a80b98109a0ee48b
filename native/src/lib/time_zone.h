#pragma once
#include <string>
#include <string_view>

namespace quillbee {
// The computer's IANA time zone name, read from the /etc/localtime link.
std::string local_time_zone();
// The zone name inside a link target such as "/usr/share/zoneinfo/Europe/Lisbon".
std::string zone_from_link_target(std::string_view target);
}  // namespace quillbee
