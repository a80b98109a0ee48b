// Argument decoding with the command channel's own texts. The wording of type
// mismatches follows the conventional JSON-decoder phrasing that the
// interface already shows to users ("invalid type: …, expected …").
#include <climits>
#include <set>
#include <vector>

#include "commands/command.h"
#include "lib/decode_words.h"
#include "lib/json_nesting.h"
#include "lib/utf8.h"

namespace quillbee {
namespace {

// No request of the interface comes near this (an AI reply schema or a
// calendar event is a dozen levels); beyond it the parser's recursion would
// cost memory and stack out of all proportion to the text.
constexpr std::size_t kMaxArgumentNesting = 100;

// The limit is put into the text from the constant, so the wording cannot drift from what parse()
// enforces.
std::string nesting_reason() {
  return "arrays and objects nested more than " + std::to_string(kMaxArgumentNesting) +
         " levels deep";
}

// A member name as written between its quotes, decoded.
std::string member_name(std::string_view written) {
  std::string quoted = "\"" + std::string(written) + "\"";
  Json decoded = Json::parse(quoted, nullptr, /*allow_exceptions=*/false);
  if (decoded.is_string()) return utf8_lossy(decoded.get<std::string>());
  return utf8_lossy(written);
}

// Tracks the JSON pointer of every object during parsing so that keys written
// twice can be reported for records that refuse them.
struct DuplicateTracker {
  // One open object or array. The key is the member being read now, while the set holds every key
  // met so far in this object; an array uses only the index.
  struct Frame {
    bool is_array = false;
    size_t index = 0;
    std::string key;
    std::set<std::string> keys;
    std::string pointer;
  };
  std::vector<Frame> stack;
  // Points into the CommandArgs being filled, which must stay in place until the parser is done.
  std::set<std::pair<std::string, std::string>>* out;

  // JSON pointer escaping, so that a key with a slash cannot pass for two levels: a/b becomes
  // a~1b. Going character by character keeps the tilde just added from being escaped again.
  static std::string escape(const std::string& k) {
    std::string r;
    for (char c : k) {
      if (c == '~') r += "~0";
      else if (c == '/') r += "~1";
      else r += c;
    }
    return r;
  }
  // The pointer of the value about to start, taken from the innermost open frame; the root has the
  // empty pointer. Inside the member statements, the first array element gets /statements/0.
  std::string child_pointer() const {
    if (stack.empty()) return "";
    const Frame& f = stack.back();
    return f.pointer + "/" + (f.is_array ? std::to_string(f.index) : escape(f.key));
  }
  // Only arrays count finished values; in an object the next key event sets the position.
  void value_done() {
    if (!stack.empty() && stack.back().is_array) stack.back().index++;
  }

  bool operator()(int depth, nlohmann::json::parse_event_t event, Json& parsed) {
    (void)depth;
    using E = nlohmann::json::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start: {
        // The pointer has to be worked out before the push, while the enclosing frame is still on
        // top.
        Frame f;
        f.is_array = event == E::array_start;
        f.pointer = child_pointer();
        stack.push_back(std::move(f));
        break;
      }
      case E::key: {
        Frame& f = stack.back();
        f.key = parsed.get<std::string>();
        // The insert fails on a repeated key, the one moment the repetition can be seen, since the
        // parsed object holds a single value per key.
        if (!f.keys.insert(f.key).second) out->insert({f.pointer, f.key});
        break;
      }
      case E::object_end:
      case E::array_end:
        stack.pop_back();
        // After the pop the parent is on top, and the container just closed counts as one of its
        // elements: after /statements/0 closes, the next object is /statements/1.
        value_done();
        break;
      case E::value:
        value_done();
        break;
    }
    // True keeps the value; false would make the parser drop it from the result.
    return true;
  }
};

}  // namespace

Result<CommandArgs> CommandArgs::parse(const std::string& command, bool bytes_body,
                                       std::string&& body) {
  // A raw body (a whole database file for sync) is handed on, not copied.
  if (bytes_body) {
    CommandArgs a;
    a.command_ = command;
    a.bytes_body_ = true;
    a.bytes_ = std::move(body);
    return a;
  }
  return parse(command, bytes_body, static_cast<const std::string&>(body));
}

Result<CommandArgs> CommandArgs::parse(const std::string& command, bool bytes_body,
                                       const std::string& body) {
  CommandArgs a;
  a.command_ = command;
  a.bytes_body_ = bytes_body;
  if (bytes_body) {
    a.bytes_ = body;
    return a;
  }
  // A blank body leaves the default empty object, so required keys are reported missing and
  // optional ones absent.
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) return a;
  // Measured before anything is built, so a deep text costs one pass.
  if (auto deep = find_nesting_deeper_than(body, kMaxArgumentNesting)) {
    // invalid() quotes the command name, which is why it was stored before this point.
    if (deep->member) return a.invalid(member_name(*deep->member), nesting_reason());
    return fail("invalid args for command `" + command + "`: " + nesting_reason());
  }
  DuplicateTracker tracker{{}, &a.duplicates_};
  Json parsed = Json::parse(
      body, [&](int d, nlohmann::json::parse_event_t e, Json& p) { return tracker(d, e, p); },
      /*allow_exceptions=*/false);
  if (parsed.is_discarded())
    return fail("invalid args for command `" + command + "`: the request body is not valid JSON");
  // A literal null is accepted and counts as no arguments; any other non-object, such as [1], is
  // refused.
  if (parsed.is_object()) a.object_ = std::move(parsed);
  else if (!parsed.is_null())
    return fail("invalid args for command `" + command + "`: " + invalid_type(parsed, "a map"));
  return a;
}

Failure CommandArgs::invalid(const std::string& key, const std::string& reason) const {
  return fail("invalid args `" + key + "` for command `" + command_ + "`: " + reason);
}

// The pointer leads into object_ and is good only while these arguments live. An explicit null
// counts as present, so string() reports it as a type mismatch, not as a missing key.
Result<const Json*> CommandArgs::present(const std::string& key) const {
  if (bytes_body_)
    return invalid(key, "command " + command_ + " expected a value for key " + key +
                            " but the IPC call used a bytes payload");
  auto it = object_.find(key);
  if (it == object_.end())
    return invalid(key, "command " + command_ + " missing required key " + key);
  return &*it;
}

Result<Json> CommandArgs::value(const std::string& key) const {
  auto p = present(key);
  if (!p) return p.failure();
  return **p;
}

Result<std::optional<Json>> CommandArgs::optional_value(const std::string& key) const {
  // With a bytes body present() fails for every key, so its failure can be taken unchecked.
  if (bytes_body_) return present(key).failure();
  auto it = object_.find(key);
  // Missing and null are the same here, unlike in present().
  if (it == object_.end() || it->is_null()) return std::optional<Json>{};
  return std::optional<Json>(*it);
}

Result<std::string> CommandArgs::string(const std::string& key) const {
  auto p = present(key);
  if (!p) return p.failure();
  if (!(*p)->is_string()) return invalid(key, invalid_type(**p, "a string"));
  return (*p)->get<std::string>();
}

Result<std::optional<std::string>> CommandArgs::optional_string(const std::string& key) const {
  auto v = optional_value(key);
  if (!v) return v.failure();
  // The outer test was for failure, this one is for absence; a value of the wrong type still fails
  // below.
  if (!*v) return std::optional<std::string>{};
  if (!(*v)->is_string()) return invalid(key, invalid_type(**v, "a string"));
  return std::optional<std::string>((*v)->get<std::string>());
}

namespace {

constexpr std::size_t kMaxPathBytes = PATH_MAX;

Status check_path_text(const std::string& text) {
  if (text.empty()) return fail(kNoPathText);
  if (text.find('\0') != std::string::npos) return fail(kPathWithNulText);
  // PATH_MAX counts the closing NUL, so a text of exactly that many bytes is already too long:
  // with 4096, 4095 bytes pass.
  if (text.size() >= kMaxPathBytes) return fail(kPathTooLongText);
  return {};
}

}  // namespace

Result<std::string> CommandArgs::path(const std::string& key) const {
  auto text = string(key);
  if (!text) return text.failure();
  QB_TRY(check_path_text(*text));
  return text;
}

Result<std::optional<std::string>> CommandArgs::optional_path(const std::string& key) const {
  auto text = optional_string(key);
  if (!text) return text.failure();
  // An absent path skips the check, but an empty string is a given path and is refused.
  if (*text) QB_TRY(check_path_text(**text));
  return text;
}

Result<bool> CommandArgs::boolean(const std::string& key) const {
  auto p = present(key);
  if (!p) return p.failure();
  if (!(*p)->is_boolean()) return invalid(key, invalid_type(**p, "a boolean"));
  return (*p)->get<bool>();
}

// Only the outer type is checked; the elements are left to the caller.
Result<Json> CommandArgs::array(const std::string& key) const {
  auto p = present(key);
  if (!p) return p.failure();
  if (!(*p)->is_array()) return invalid(key, invalid_type(**p, "a sequence"));
  return **p;
}

std::optional<std::string> CommandArgs::duplicate_key_at(const std::string& pointer) const {
  // The empty string sorts before every other key, so this lands on the pointer's first entry.
  // First means in sorted order, not as written: if b and then a are repeated, a is returned.
  auto it = duplicates_.lower_bound({pointer, ""});
  if (it != duplicates_.end() && it->first == pointer) return it->second;
  return std::nullopt;
}

}  // namespace quillbee
