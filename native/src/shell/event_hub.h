// Native events fan out to every connected page. Emitting is allowed from any
// thread; delivery always happens on the main loop.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "commands/command.h"

namespace quillbee::shell {

class EventHub final : public EventSink {
 public:
  using Listener = std::function<void(const std::string& name, const std::string& json)>;

  // Listeners run on the main loop; returns an id for remove().
  int add(Listener l);
  void remove(int id);
  void emit(const std::string& name, const std::string& json_payload) override;

 private:
  void deliver(const std::string& name, const std::string& json);
  std::mutex mutex_;
  std::vector<std::pair<int, Listener>> listeners_;
  int next_id_ = 1;
};

}  // namespace quillbee::shell
