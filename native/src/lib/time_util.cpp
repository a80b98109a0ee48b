/*
 * Converts between clock moments and broken-down times, in UTC and in the computer's local zone.
 * Formatting first floors the moment to a whole second. The way back from local time works by
 * trial: local_instants lets mktime guess with and without daylight saving and keeps the guesses
 * that convert back to the same fields, and local_to_system picks from that sorted list.
 */
#include "lib/time_util.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace quillbee {

std::string utc_string(SystemTime t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(
      std::chrono::floor<std::chrono::seconds>(t));
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string now_utc_string() { return utc_string(std::chrono::system_clock::now()); }

std::string local_stamp(SystemTime t, const char* format) {
  auto secs_tp = std::chrono::floor<std::chrono::seconds>(t);
  // Because the second was floored, this is 0 to 999 even before 1970: a quarter second before the
  // epoch gives second -1 and 750.
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(t - secs_tp).count();
  std::time_t secs = std::chrono::system_clock::to_time_t(secs_tp);
  std::tm tm{};
  localtime_r(&secs, &tm);
  std::string fmt;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == '3' && p[2] == 'f') {
      char ms[8];
      std::snprintf(ms, sizeof ms, "%03d", static_cast<int>(millis));
      fmt += ms;
      p += 2;
    } else if (p[0] == '%' && p[1] == '%') {
      // The pair is copied whole so that "%%3f" comes out as a literal "%3f" and not as
      // milliseconds.
      fmt += "%%";
      ++p;
    } else {
      fmt += *p;
    }
  }
  char buf[128];
  // strftime answers 0 when the text does not fit and leaves the buffer unspecified, so the string
  // is built from n.
  size_t n = std::strftime(buf, sizeof buf, fmt.c_str(), &tm);
  return std::string(buf, n);
}

std::optional<SystemTime> parse_utc_string(const std::string& text) {
  int y, mo, d, h, mi, s;
  char z;
  if (text.size() != 20 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &z) != 7 ||
      z != 'Z')
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  std::time_t t = timegm(&tm);
  // -1 is the error answer but also the real moment 1969-12-31T23:59:59Z, so it is accepted for
  // that year.
  if (t == static_cast<std::time_t>(-1) && !(y == 1969)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(t);
}

std::vector<SystemTime> local_instants(int year, int month, int day, int hour, int minute,
                                       int second) {
  // Try both daylight-saving interpretations; a wall time that maps back to
  // itself under an interpretation is a real instant.
  std::vector<std::time_t> found;
  for (int dst = 0; dst <= 1; ++dst) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = dst;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) continue;
    std::tm back{};
    localtime_r(&t, &back);
    // mktime shifts what does not exist instead of failing: 30 February turns into a day in March,
    // and a time in a skipped hour moves out of it. Comparing every field drops such guesses.
    if (back.tm_year == year - 1900 && back.tm_mon == month - 1 && back.tm_mday == day &&
        back.tm_hour == hour && back.tm_min == minute && back.tm_sec == second &&
        std::find(found.begin(), found.end(), t) == found.end())
      found.push_back(t);
  }
  // Needed because the standard-time guess comes first, and in a repeated hour that is the later
  // moment; local_to_system relies on the earliest being in front.
  std::sort(found.begin(), found.end());
  std::vector<SystemTime> out;
  for (std::time_t t : found) out.push_back(std::chrono::system_clock::from_time_t(t));
  return out;
}

std::optional<SystemTime> local_to_system(int year, int month, int day, int hour, int minute,
                                          int second, LocalResolution mode) {
  std::vector<SystemTime> instants = local_instants(year, month, day, hour, minute, second);
  if (instants.empty() || (instants.size() > 1 && mode == LocalResolution::Unique))
    return std::nullopt;
  return instants.front();
}

}  // namespace quillbee
