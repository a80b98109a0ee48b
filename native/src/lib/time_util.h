// Wall-clock helpers. g++ 12 has no time-zone database in <chrono>, so local
// time goes through localtime_r/mktime.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillbee {

using SystemTime = std::chrono::system_clock::time_point;

// "%Y-%m-%dT%H:%M:%SZ" of the given moment.
std::string utc_string(SystemTime t);
std::string now_utc_string();
// strftime of the local time, with "%3f" (milliseconds) supported as well.
std::string local_stamp(SystemTime t, const char* format);
// Parses "%Y-%m-%dT%H:%M:%SZ"; nothing when the text is not of that form.
std::optional<SystemTime> parse_utc_string(const std::string& text);

// Every moment a broken-down local time names, earliest first: none inside a
// skipped hour, two inside the hour that repeats when clocks go back, else one.
std::vector<SystemTime> local_instants(int year, int month, int day, int hour, int minute,
                                       int second);

enum class LocalResolution { Earlier, Unique };
// Converts a broken-down local time to a moment. With Unique, a time in a
// repeated hour yields nothing; with Earlier it yields the earlier instant.
// A time inside a skipped hour yields nothing either way.
std::optional<SystemTime> local_to_system(int year, int month, int day, int hour, int minute,
                                          int second, LocalResolution mode);

}  // namespace quillbee
