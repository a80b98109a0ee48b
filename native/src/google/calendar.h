// The app's own Google calendar: make sure it exists, delete it, and apply
// batches of event operations, all through google_call.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/json.h"
#include "lib/result.h"

namespace quillbee {
class Runtime;
}

namespace quillbee::google {

inline constexpr const char* kCalendarTitle = "Quillbee";
inline constexpr const char* kCalendarDescription =
    "Deadlines, classes, study sessions and your daily plan from Quillbee. Managed by the app — "
    "changes here may be overwritten.";

struct Op {
  std::string kind;
  std::string key;
  std::optional<std::string> event_id;
  std::optional<Json> body;
};

struct OpResult {
  std::string key;
  std::string kind;
  std::optional<std::string> event_id;
  std::optional<std::string> error;
  OrderedJson to_json() const;
};

// The failure is the decoder's reason for the `ops` argument.
Result<std::vector<Op>> decode_ops(const Json& ops);

Result<std::string> google_ensure_calendar(Runtime& runtime, const std::string& client_id,
                                           const std::optional<std::string>& calendar_id);
Status google_delete_calendar(Runtime& runtime, const std::string& client_id,
                              const std::string& calendar_id);
Result<std::vector<OpResult>> google_apply(Runtime& runtime, const std::string& client_id,
                                           const std::string& calendar_id,
                                           const std::vector<Op>& ops);

}  // namespace quillbee::google
