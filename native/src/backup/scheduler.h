// The backup scheduler: one thread for the life of the process that makes the
// launch backup, then wakes every minute to checkpoint the write-ahead log
// (every second wake-up) and to make the interval backups the settings ask
// for, backing off 15 minutes after a failure. The due rules are plain
// functions of the state and the time, and the clock and period are
// injectable, so none of it needs a real minute to test.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "backup/backup_state.h"
#include "lib/database.h"
#include "lib/event_sink.h"
#include "platform/env.h"

namespace quillbee::backup {

inline constexpr std::chrono::milliseconds kWakeUpPeriod{60000};
inline constexpr double kLaunchThresholdHours = 12.0;
inline constexpr double kFailureBackOffHours = 0.25;

// An RFC 3339 date-time: date, "T", "t" or a space, time with an optional
// fraction, then "Z", "z" or a numeric offset.
std::optional<SystemTime> parse_rfc3339(const std::string& text);

// Whole seconds from the time to now (truncated toward zero) in hours; an
// absent or unparsable time gives +infinity, a future one a negative value.
double hours_since(const std::optional<std::string>& text, SystemTime now);

// A recorded time later than now means the clock ran ahead when it was
// written; waiting for it would stop every automatic backup until real time
// caught up, so such a time counts as long past.
bool launch_backup_due(const BackupState& state, SystemTime now);
bool interval_backup_due(const BackupState& state, double interval_hours, SystemTime now);

// Rows of courses, assignments, study sessions and notes, soft-deleted ones
// included; an error counts as none.
std::int64_t count_core_rows(sqlite3* db);

struct WakeUp {
  bool skipped = false;           // no database
  bool checkpointed = false;      // PASSIVE checkpoint ran
  bool backup_attempted = false;  // a "scheduled" backup was attempted (and announced)
};

// One scheduler's steps, run by its thread; tests call them directly.
class BackupScheduler {
 public:
  // A null clock means the platform clock.
  BackupScheduler(const DatabaseSource& source, EventSink& events,
                  std::shared_ptr<platform::Clock> clock);

  // The start-up backup; `db_at_start` is the handle that existed when the
  // scheduler started (none: nothing happens). True when one was attempted.
  bool run_launch_step(const DatabaseHandle& db_at_start);
  WakeUp run_wake_up();
  std::uint64_t wake_ups() const { return wake_ups_; }

 private:
  SystemTime now() const;
  const DatabaseSource& source_;
  EventSink& events_;
  std::shared_ptr<platform::Clock> clock_;
  std::uint64_t wake_ups_ = 0;
};

struct SchedulerOptions {
  std::shared_ptr<platform::Clock> clock;  // null: the platform clock
  std::chrono::milliseconds period = kWakeUpPeriod;
};

// The running scheduler thread. In the program it lives until the process
// ends; destroying it (tests) stops the thread after its current step.
class SchedulerThread {
 public:
  SchedulerThread(const DatabaseSource& source, EventSink& events, SchedulerOptions options);
  ~SchedulerThread();
  SchedulerThread(const SchedulerThread&) = delete;
  SchedulerThread& operator=(const SchedulerThread&) = delete;
  void stop();

 private:
  void run(DatabaseHandle db_at_start);
  BackupScheduler scheduler_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// Starts the scheduler thread with the database handle present now; call once,
// after the program's state exists, with the sink that reaches the page.
std::unique_ptr<SchedulerThread> start_backup_scheduler(const DatabaseSource& source,
                                                        EventSink& events,
                                                        SchedulerOptions options = {});

}  // namespace quillbee::backup
