#include "shell/window/startup_trace.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "materials/store.h"

namespace quillbee::shell::trace {
namespace {

std::atomic<bool> on{false};
// The process's start on the boot clock, in ms. The kernel keeps it in clock ticks (10 ms here),
// which is as fine as any step needs; the steps themselves are read from the same clock.
double origin_ms = 0;

double clock_ms(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Field 22 of /proc/self/stat: when the process started, in clock ticks since boot. The command
// name (field 2) may hold blanks and parentheses, so counting starts after its closing one.
double process_start_ms() {
  // A stream buffer would throw on a read error; the trace must never end the program.
  auto read = materials::read_whole_file("/proc/self/stat");
  if (!read) return clock_ms(CLOCK_BOOTTIME);
  const std::string& stat = *read;
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return clock_ms(CLOCK_BOOTTIME);
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return clock_ms(CLOCK_BOOTTIME);
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void print(double since_start_ms, std::string_view step, std::string_view detail) {
  std::fprintf(stderr, "startup-trace %.1f %.*s%s%.*s\n", since_start_ms,
               static_cast<int>(step.size()), step.data(), detail.empty() ? "" : " ",
               static_cast<int>(detail.size()), detail.data());
  std::fflush(stderr);
}

}  // namespace

void enable() {
  if (on.exchange(true)) return;
  origin_ms = process_start_ms();
}

bool enabled() { return on.load(std::memory_order_relaxed); }

void mark(std::string_view step, std::string_view detail) {
  if (!enabled()) return;
  print(clock_ms(CLOCK_BOOTTIME) - origin_ms, step, detail);
}

void mark_once(std::string_view step, std::string_view detail) {
  if (!enabled()) return;
  static std::mutex mutex;
  static std::set<std::string, std::less<>> seen;
  {
    std::lock_guard lock(mutex);
    if (!seen.emplace(step).second) return;
  }
  mark(step, detail);
}

void mark_at_epoch(std::string_view step, double epoch_ms, std::string_view detail) {
  if (!enabled()) return;
  // The wall clock and the boot clock run side by side; their difference now converts one into
  // the other.
  const double boot_now = clock_ms(CLOCK_BOOTTIME);
  const double epoch_now = clock_ms(CLOCK_REALTIME);
  print(boot_now - (epoch_now - epoch_ms) - origin_ms, step, detail);
}

}  // namespace quillbee::shell::trace
