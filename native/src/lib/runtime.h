// The async runtime: a few workers for asynchronous commands and a larger
// blocking pool for work that waits (child processes, sockets, file copies,
// retry sleeps), so that waiting never starves the workers.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace quillbee {

class ThreadPool {
 public:
  ThreadPool(size_t threads, const char* name);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> task);
  // Waits for queued tasks to finish, then stops the threads.
  void shutdown();

 private:
  void loop();
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

class Runtime {
 public:
  Runtime(size_t workers = 4, size_t blocking = 16);

  void spawn(std::function<void()> task) { workers_.post(std::move(task)); }

  // Runs fn on the blocking pool and waits for its result.
  template <class F>
  auto block_on(F fn) -> decltype(fn()) {
    using R = decltype(fn());
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
    auto future = task->get_future();
    blocking_.post([task] { (*task)(); });
    return future.get();
  }

  void shutdown() {
    workers_.shutdown();
    blocking_.shutdown();
  }

 private:
  ThreadPool workers_;
  ThreadPool blocking_;
};

}  // namespace quillbee
