// Where native events for the page go ("backup-status", …). The layers that
// announce changes see only this; the shells decide how an event travels.
#pragma once
#include <string>

namespace quillbee {

// Safe to call from any thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(const std::string& name, const std::string& json_payload) = 0;
};

}  // namespace quillbee
