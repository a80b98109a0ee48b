/*
 * Keeps a Google calendar in step with a list of operations over the Calendar REST interface. A
 * calendar is first ensured, which yields its id; decoded operations are then applied to that
 * calendar one request at a time, each giving a result the caller can match by key. A failed call
 * is returned as a failure, while a refusing HTTP status during a batch is recorded against its
 * own operation.
 */
#include "google/calendar.h"

#include "google/client.h"
#include "lib/decode_words.h"
#include "lib/time_zone.h"
#include "oauth/pkce.h"

namespace quillbee::google {
namespace {

// Not found and gone both mean the target no longer exists: a delete counts that as success, and
// ensuring or updating creates a replacement.
bool gone(long status) { return status == 404 || status == 410; }

std::optional<std::string> reply_id(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  auto it = body.find("id");
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The id becomes one path segment, so it is encoded to keep characters such as / or # from
// changing the URL.
std::string calendar_url(const net::ServiceSettings& s, const std::string& calendar) {
  return s.google_calendar_base + "/calendars/" + oauth::encode_component(calendar);
}

std::string events_url(const net::ServiceSettings& s, const std::string& calendar) {
  return calendar_url(s, calendar) + "/events";
}

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

// Absent values are written as null rather than left out, so every result has the same four keys.
OrderedJson OpResult::to_json() const {
  OrderedJson j;
  j["key"] = key;
  j["kind"] = kind;
  j["eventId"] = event_id ? OrderedJson(*event_id) : OrderedJson(nullptr);
  j["error"] = error ? OrderedJson(*error) : OrderedJson(nullptr);
  return j;
}

// All or nothing: the first malformed item fails the whole list, before any request is made. The
// text of kind is not checked here; google_apply reports an unknown one as that operation's
// result.
Result<std::vector<Op>> decode_ops(const Json& ops) {
  std::vector<Op> out;
  for (const Json& item : ops) {
    if (!item.is_object()) return fail(invalid_type(item, "struct Op"));
    Op op;
    for (const char* field : {"kind", "key"}) {
      auto it = item.find(field);
      if (it == item.end()) return fail(std::string("missing field `") + field + "`");
      if (!it->is_string()) return fail(invalid_type(*it, "a string"));
      (std::string(field) == "kind" ? op.kind : op.key) = it->get<std::string>();
    }
    // A null eventId or body counts as absent.
    if (auto it = item.find("eventId"); it != item.end() && !it->is_null()) {
      if (!it->is_string()) return fail(invalid_type(*it, "a string"));
      op.event_id = it->get<std::string>();
    }
    if (auto it = item.find("body"); it != item.end() && !it->is_null()) op.body = *it;
    out.push_back(std::move(op));
  }
  return out;
}

Result<std::string> google_ensure_calendar(Runtime& runtime, const std::string& client_id,
                                           const std::optional<std::string>& calendar_id) {
  const net::ServiceSettings s = net::service_settings();
  if (calendar_id && !calendar_id->empty()) {
    auto r = google_call(runtime, s, client_id, "GET", calendar_url(s, *calendar_id));
    if (!r) return r.failure();
    if (r->status == 200) return *calendar_id;
    // Only a calendar known to be missing is replaced. Any other status, such as 500, is an error,
    // since creating one then could leave two calendars.
    if (!gone(r->status)) return fail(google_error_text(r->status, r->body));
  }
  OrderedJson body;
  body["description"] = kCalendarDescription;
  body["summary"] = kCalendarTitle;
  body["timeZone"] = local_time_zone();
  auto r = google_call(runtime, s, client_id, "POST", s.google_calendar_base + "/calendars",
                       body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
  if (!r) return r.failure();
  if (r->status >= 300) return fail(google_error_text(r->status, r->body));
  auto id = reply_id(r->body);
  if (!id) return fail("Google didn’t return a calendar id");
  return *id;
}

Status google_delete_calendar(Runtime& runtime, const std::string& client_id,
                              const std::string& calendar_id) {
  const net::ServiceSettings s = net::service_settings();
  auto r = google_call(runtime, s, client_id, "DELETE", calendar_url(s, calendar_id));
  if (!r) return r.failure();
  if (r->status < 300 || gone(r->status)) return {};
  return fail(google_error_text(r->status, r->body));
}

// Applies the operations in order, with one result for each when the batch runs to its end. On an
// early failure the results gathered so far are not returned, though their changes remain in
// Google.
Result<std::vector<OpResult>> google_apply(Runtime& runtime, const std::string& client_id,
                                           const std::string& calendar_id,
                                           const std::vector<Op>& ops) {
  const net::ServiceSettings s = net::service_settings();
  const std::string events = events_url(s, calendar_id);
  std::vector<OpResult> results;
  for (const Op& op : ops) {
    if (op.kind != "create" && op.kind != "update" && op.kind != "delete") {
      results.push_back({op.key, op.kind, std::nullopt, "Unknown operation"});
      continue;
    }
    if (op.kind == "delete") {
      auto r = google_call(runtime, s, client_id, "DELETE",
                           events + "/" + oauth::encode_component(op.event_id.value_or("")));
      if (!r) return r.failure();
      if (r->status < 300 || gone(r->status))
        results.push_back({op.key, "delete", std::nullopt, std::nullopt});
      else
        results.push_back({op.key, "delete", op.event_id, google_error_text(r->status, r->body)});
      continue;
    }
    // Stops the whole batch: what was applied before stays applied.
    if (!op.body) return fail("Missing event body");
    // An update without an event id skips this block and is created below.
    if (op.kind == "update" && op.event_id) {
      auto r = google_call(runtime, s, client_id, "PUT",
                           events + "/" + oauth::encode_component(*op.event_id), dump(*op.body));
      if (!r) return r.failure();
      if (r->status < 300) {
        results.push_back({op.key, "update", op.event_id, std::nullopt});
        continue;
      }
      if (!gone(r->status)) {
        results.push_back({op.key, "update", op.event_id, google_error_text(r->status, r->body)});
        continue;
      }
      // The event was deleted in Google: make it again.
    }
    // Reached by creates and by updates that have no event left to change. The result says
    // "create" even for those updates and carries the new event's id, so the caller can tell that
    // the old id no longer applies.
    auto r = google_call(runtime, s, client_id, "POST", events, dump(*op.body));
    if (!r) return r.failure();
    if (r->status < 300)
      results.push_back({op.key, "create", reply_id(r->body), std::nullopt});
    else
      results.push_back({op.key, "create", std::nullopt, google_error_text(r->status, r->body)});
  }
  return results;
}

}  // namespace quillbee::google
