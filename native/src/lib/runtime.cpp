#include "lib/runtime.h"

#include <pthread.h>

#include <string>

namespace quillbee {

ThreadPool::ThreadPool(size_t threads, const char* name) {
  for (size_t i = 0; i < threads; ++i) {
    threads_.emplace_back([this] { loop(); });
    std::string n = std::string(name).substr(0, 12) + "-" + std::to_string(i);
    pthread_setname_np(threads_.back().native_handle(), n.substr(0, 15).c_str());
  }
}

ThreadPool::~ThreadPool() { shutdown(); }

void ThreadPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  cv_.notify_one();
}

void ThreadPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void ThreadPool::loop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

Runtime::Runtime(size_t workers, size_t blocking)
    : workers_(workers, "qb-worker"), blocking_(blocking, "qb-blocking") {}

}  // namespace quillbee
