// The async runtime: commands keep running while others wait on the blocking
// pool, and the blocking pool grows to run many waits at once.
#include "lib/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace quillbee {
namespace {

// A gate the test opens, and a count of those waiting at it. Waits are
// bounded only so that a fault fails the test instead of hanging it.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool wait_for_waiting(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

TEST(Runtime, WorkersWaitingOnTheBlockingPoolLeaveTheirSlotsToOtherCommands) {
  Runtime runtime(4, 8);
  Gate slow_service;
  std::atomic<int> answered{0};
  for (int i = 0; i < 4; ++i)
    runtime.spawn([&] {
      runtime.block_on([&] { slow_service.wait(); });
      answered++;
    });
  ASSERT_TRUE(slow_service.wait_for_waiting(4));

  std::promise<void> fifth;
  runtime.spawn([&] { fifth.set_value(); });
  const bool ran_while_others_wait =
      fifth.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_EQ(answered.load(), 0);
  slow_service.open();
  runtime.shutdown();
  EXPECT_TRUE(ran_while_others_wait);
  EXPECT_EQ(answered.load(), 4);
}

TEST(Runtime, WorkersStillRunOnlyTheirCountAtOnce) {
  Runtime runtime(2, 8);
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0, most = 0, done = 0;
  for (int i = 0; i < 12; ++i)
    runtime.spawn([&] {
      std::unique_lock lock(mutex);
      most = std::max(most, ++running);
      // The first task holds its slot until a second one runs beside it.
      changed.notify_all();
      changed.wait_for(lock, std::chrono::seconds(30), [&] { return most >= 2; });
      --running;
      ++done;
      changed.notify_all();
    });
  runtime.shutdown();
  EXPECT_EQ(done, 12);
  EXPECT_EQ(most, 2);
}

TEST(Runtime, BlockingPoolGrowsToRunEveryWaitAtOnce) {
  Runtime runtime(1, 64);
  Gate gate;
  std::atomic<int> finished{0};
  for (int i = 0; i < 40; ++i)
    runtime.spawn([&] {
      runtime.block_on([&] { gate.wait(); });
      finished++;
    });
  // Forty waits at one gate: only a pool that runs them all at once gets
  // every one of them there.
  EXPECT_TRUE(gate.wait_for_waiting(40));
  EXPECT_GE(runtime.blocking_threads(), 40u);
  gate.open();
  runtime.shutdown();
  EXPECT_EQ(finished.load(), 40);
}

TEST(Runtime, BlockOnHandsBackValuesAndExceptions) {
  Runtime runtime(1, 1);
  EXPECT_EQ(runtime.block_on([] { return 42; }), 42);
  std::promise<std::string> from_worker;
  runtime.spawn([&] {
    try {
      runtime.block_on([]() -> int { throw std::runtime_error("keyring gone"); });
      from_worker.set_value("no exception");
    } catch (const std::exception& e) {
      from_worker.set_value(e.what());
    }
  });
  EXPECT_EQ(from_worker.get_future().get(), "keyring gone");
}

TEST(Runtime, ShutdownRunsWhatWasQueued) {
  std::atomic<int> ran{0};
  {
    Runtime runtime(1, 1);
    for (int i = 0; i < 20; ++i)
      runtime.spawn([&] { runtime.block_on([&] { ran++; }); });
  }
  EXPECT_EQ(ran.load(), 20);
}

}  // namespace
}  // namespace quillbee
