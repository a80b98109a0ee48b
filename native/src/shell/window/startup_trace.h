// A start-up trace that the program prints when asked (QUILLBEE_TRACE_STARTUP=1 or
// --trace-startup): one line on standard error per step, with the milliseconds since the process
// started, so the time to a usable window can be measured without a driver in the way.
//
//   startup-trace 312.4 first-command-answered app_info
//
// Nothing is measured or printed unless tracing was switched on.
#pragma once
#include <string_view>

namespace quillbee::shell::trace {

/** Switches tracing on; the clock's origin is the process's own start. */
void enable();
bool enabled();

/** Prints one step now: its name and an optional detail (a path, a command). */
void mark(std::string_view step, std::string_view detail = {});

/** Prints a step only the first time it is reached. */
void mark_once(std::string_view step, std::string_view detail = {});

/** Prints a step that happened at `epoch_ms` (wall clock, ms since 1970), e.g. reported by the page. */
void mark_at_epoch(std::string_view step, double epoch_ms, std::string_view detail = {});

}  // namespace quillbee::shell::trace
