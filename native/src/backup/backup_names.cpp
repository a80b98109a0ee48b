// Naming, parsing and listing of backup files.
#include "backup/backup_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "lib/utf8.h"

namespace quillbee::backup {
namespace {

constexpr size_t kStampLength = 19;  // "%Y%m%d-%H%M%S-%3f"

struct LocalDateTime {
  int year, month, day, hour, minute, second;
};

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// "%Y%m%d-%H%M%S" in exactly 15 characters, naming a real calendar date and
// clock time (mktime would otherwise quietly roll 20261332 into next year).
std::optional<LocalDateTime> parse_stamp_seconds(std::string_view s) {
  if (s.size() != 15 || s[8] != '-' || !all_digits(s.substr(0, 8)) || !all_digits(s.substr(9)))
    return std::nullopt;
  LocalDateTime t{number(s.substr(0, 4)),  number(s.substr(4, 2)),  number(s.substr(6, 2)),
                  number(s.substr(9, 2)),  number(s.substr(11, 2)), number(s.substr(13, 2))};
  if (t.month < 1 || t.month > 12) return std::nullopt;
  if (t.day < 1 || t.day > days_in_month(t.year, t.month)) return std::nullopt;
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

std::optional<SystemTime> last_written(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return SystemTime(std::chrono::duration_cast<SystemTime::duration>(
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

// The moment a backup's stamp names. One from the hour that repeats when
// clocks go back names two, an hour apart; the file was last written when the
// backup was made (it is given that moment as its modification time), so the
// reading nearest to that is the one meant. A file whose time cannot be read
// is taken at the first.
std::optional<SystemTime> moment_of(const LocalDateTime& t, const std::filesystem::path& path) {
  std::vector<SystemTime> instants =
      local_instants(t.year, t.month, t.day, t.hour, t.minute, t.second);
  if (instants.size() <= 1) {
    if (instants.empty()) return std::nullopt;
    return instants.front();
  }
  auto written = last_written(path);
  if (!written) return instants.front();
  auto distance = [&](SystemTime m) { return m > *written ? m - *written : *written - m; };
  return *std::min_element(instants.begin(), instants.end(), [&](SystemTime a, SystemTime b) {
    return distance(a) < distance(b);
  });
}

}  // namespace

const Reason* find_reason(std::string_view name) {
  for (const Reason& r : kReasons)
    if (r.name == name) return &r;
  return nullptr;
}

std::string backup_file_name(SystemTime when, std::string_view reason) {
  std::string name(kFilePrefix);
  name += local_stamp(when, kStampFormat);
  name += '-';
  name += reason;
  name += kFileSuffix;
  return name;
}

std::optional<BackupEntry> parse_backup_file_name(const std::filesystem::path& path) {
  if (!path.has_filename()) return std::nullopt;
  const std::string name = path.filename().native();
  if (!is_valid_utf8(name)) return std::nullopt;
  std::string_view n = name;
  if (n.size() < kFilePrefix.size() + kFileSuffix.size() || !n.starts_with(kFilePrefix) ||
      !n.ends_with(kFileSuffix))
    return std::nullopt;
  std::string_view middle =
      n.substr(kFilePrefix.size(), n.size() - kFilePrefix.size() - kFileSuffix.size());
  if (middle.size() <= kStampLength + 1 || middle[kStampLength] != '-') return std::nullopt;
  const Reason* reason = find_reason(middle.substr(kStampLength + 1));
  if (!reason) return std::nullopt;
  auto local = parse_stamp_seconds(middle.substr(0, 15));
  if (!local) return std::nullopt;
  // A stamp from the hour that repeats when clocks go back names a real
  // backup, which must stay visible and prunable by the moment it was made.
  // Only a stamp inside a skipped hour names no moment at all.
  auto moment = moment_of(*local, path);
  if (!moment) return std::nullopt;

  BackupEntry e;
  e.file_name = name;
  e.path = path_text(path);
  e.reason = std::string(reason->name);
  e.created_at = utc_string(*moment);
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  e.size_bytes = ec ? 0 : static_cast<std::uint64_t>(size);
  e.automatic = reason->automatic;
  return e;
}

std::vector<BackupEntry> list_backups(const std::filesystem::path& backups_dir) {
  std::vector<BackupEntry> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(backups_dir, ec), end;
  // An unreadable folder lists nothing; a failure midway keeps what was read.
  for (; !ec && it != end; it.increment(ec)) {
    if (auto e = parse_backup_file_name(it->path())) out.push_back(std::move(*e));
  }
  std::stable_sort(out.begin(), out.end(), made_later);
  return out;
}

bool made_later(const BackupEntry& a, const BackupEntry& b) {
  // The UTC texts have a fixed width, so they compare as the moments do. Within
  // one second the names differ only in the milliseconds and the reason, and
  // their stamps' fixed width orders those too.
  if (a.created_at != b.created_at) return a.created_at > b.created_at;
  return a.file_name > b.file_name;
}

OrderedJson to_json(const BackupEntry& e) {
  OrderedJson j = OrderedJson::object();
  j["fileName"] = e.file_name;
  j["path"] = e.path;
  j["reason"] = e.reason;
  j["createdAt"] = e.created_at;
  j["sizeBytes"] = e.size_bytes;
  j["automatic"] = e.automatic;
  return j;
}

}  // namespace quillbee::backup
