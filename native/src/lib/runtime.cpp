#include "lib/runtime.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

namespace quillbee {
namespace {

// The pool whose task the current thread is running, for WaitScope.
thread_local ThreadPool* current_pool = nullptr;

constexpr std::chrono::seconds kIdleThreadLifetime{10};

}  // namespace

ThreadPool::ThreadPool(const char* name, PoolLimits limits) : name_(name), limits_(limits) {
  std::lock_guard lock(mutex_);
  // The kept threads start at once, so the first commands find them ready.
  const size_t kept = std::min(limits_.kept_threads, limits_.max_threads);
  while (threads_.size() < kept && start_thread_locked()) {
  }
}

ThreadPool::~ThreadPool() { shutdown(); }

bool ThreadPool::start_thread_locked() {
  std::thread t;
  try {
    t = std::thread([this] { loop(); });
  } catch (const std::system_error&) {
    return false;  // out of threads: the task waits for one that frees up
  }
  std::string n = name_.substr(0, 10) + "-" + std::to_string(started_++);
  pthread_setname_np(t.native_handle(), n.substr(0, 15).c_str());
  // The new thread waits for the mutex held here, so it is registered before
  // it can look itself up.
  idle_++;
  threads_.emplace(t.get_id(), std::move(t));
  return true;
}

void ThreadPool::start_threads_locked() {
  if (running_ >= limits_.concurrency) return;
  const size_t startable = std::min(queue_.size(), limits_.concurrency - running_);
  while (idle_ < startable && threads_.size() < limits_.max_threads && start_thread_locked()) {
  }
}

std::vector<std::thread> ThreadPool::take_retired_locked() {
  std::vector<std::thread> done;
  done.swap(retired_);
  return done;
}

void ThreadPool::post(std::function<void()> task) {
  std::vector<std::thread> done;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    start_threads_locked();
    done = take_retired_locked();
  }
  cv_.notify_one();
  for (auto& t : done) t.join();
}

size_t ThreadPool::thread_count() {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void ThreadPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  // Tasks still queued may start threads while the first ones are joined.
  for (;;) {
    std::vector<std::thread> batch;
    {
      std::lock_guard lock(mutex_);
      batch = take_retired_locked();
      for (auto& [id, t] : threads_) batch.push_back(std::move(t));
      threads_.clear();
    }
    if (batch.empty()) return;
    cv_.notify_all();
    for (auto& t : batch)
      if (t.joinable()) t.join();
  }
}

void ThreadPool::loop() {
  current_pool = this;
  std::unique_lock lock(mutex_);
  auto ready = [this] {
    return (!queue_.empty() && running_ < limits_.concurrency) || (stopping_ && queue_.empty());
  };
  for (;;) {
    if (!ready()) {
      if (threads_.size() <= limits_.kept_threads) {
        cv_.wait(lock, ready);
      } else if (!cv_.wait_for(lock, limits_.keep_alive, ready)) {
        // Others may have ended meanwhile: only a thread beyond the kept ones
        // leaves, to be joined by the next post or the shutdown.
        if (threads_.size() <= limits_.kept_threads) continue;
        idle_--;
        auto self = threads_.find(std::this_thread::get_id());
        if (self != threads_.end()) {
          retired_.push_back(std::move(self->second));
          threads_.erase(self);
        }
        return;
      }
    }
    if (queue_.empty()) {  // stopping, and nothing is left to run
      idle_--;
      return;
    }
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    idle_--;
    running_++;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    running_--;
    idle_++;
  }
}

ThreadPool::WaitScope::WaitScope() : pool_(current_pool) {
  if (!pool_) return;
  {
    std::lock_guard lock(pool_->mutex_);
    pool_->running_--;
    pool_->start_threads_locked();
  }
  pool_->cv_.notify_one();
}

ThreadPool::WaitScope::~WaitScope() {
  if (!pool_) return;
  std::lock_guard lock(pool_->mutex_);
  // Back to running: the pool may be over its count until a task ends.
  pool_->running_++;
}

Runtime::Runtime(size_t workers, size_t blocking)
    : workers_("qb-worker", PoolLimits{workers, workers + blocking, workers, kIdleThreadLifetime}),
      blocking_("qb-blocking", PoolLimits{blocking, blocking, 0, kIdleThreadLifetime}) {}

}  // namespace quillbee
