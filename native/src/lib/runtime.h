// The async runtime: a few workers for asynchronous commands and a larger
// blocking pool for work that waits (child processes, sockets, file copies,
// retry sleeps), so that waiting never starves the workers.
//
// Command bodies are plain functions, so a worker that hands work to the
// blocking pool still has to wait for the answer on its own stack. What keeps
// the workers free is that such a wait gives the worker's slot away: while it
// lasts another thread takes the slot and runs the next command, and the
// number of workers actually running stays at the configured count.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillbee {

struct PoolLimits {
  size_t concurrency;       // tasks running at once, not counting those in a wait
  size_t max_threads;       // hard bound on the pool's threads, waiting ones included
  size_t kept_threads;      // threads that stay when idle
  std::chrono::milliseconds keep_alive;  // how long a thread beyond those idles before it ends
};

class ThreadPool {
 public:
  ThreadPool(const char* name, PoolLimits limits);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> task);
  // Waits for queued tasks to finish, then stops the threads.
  void shutdown();
  size_t thread_count();

  // Marks the calling thread, when it runs a task of some pool, as waiting on
  // something outside that pool for the life of the object: its slot goes to
  // another thread meanwhile, started when no idle one is there.
  class WaitScope {
   public:
    WaitScope();
    ~WaitScope();
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

   private:
    ThreadPool* pool_;
  };

 private:
  void loop();
  bool start_thread_locked();
  // Starts threads until every task that may start now has one to run it.
  // Called with the mutex held.
  void start_threads_locked();
  std::vector<std::thread> take_retired_locked();

  const std::string name_;
  const PoolLimits limits_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::map<std::thread::id, std::thread> threads_;
  std::vector<std::thread> retired_;  // ended threads not yet joined
  size_t running_ = 0;  // tasks being run, not counting those in a WaitScope
  size_t idle_ = 0;     // threads waiting for a task, just-started ones included
  size_t started_ = 0;  // for thread names
  bool stopping_ = false;
};

class Runtime {
 public:
  // `workers` commands run at once; the blocking pool grows to `blocking`
  // threads as waits pile up and shrinks again when they are over.
  explicit Runtime(size_t workers = 4, size_t blocking = 512);
  ~Runtime() { shutdown(); }

  void spawn(std::function<void()> task) { workers_.post(std::move(task)); }

  // Runs fn on the blocking pool and waits for its result; an exception of fn
  // reaches the caller. A worker waiting here leaves its slot to the next
  // command.
  template <class F>
  auto block_on(F fn) -> decltype(fn()) {
    using R = decltype(fn());
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
    auto future = task->get_future();
    blocking_.post([task] { (*task)(); });
    ThreadPool::WaitScope waiting;
    return future.get();
  }

  // Workers first: their tasks may still hand work to the blocking pool.
  void shutdown() {
    workers_.shutdown();
    blocking_.shutdown();
  }

  size_t worker_threads() { return workers_.thread_count(); }
  size_t blocking_threads() { return blocking_.thread_count(); }

 private:
  ThreadPool workers_;
  ThreadPool blocking_;
};

}  // namespace quillbee
