// What a command handler sees and answers. A handler gets its decoded-on-demand
// arguments and the context (state, runtime, event sink) and answers a Reply
// or one failure text; it never talks to a transport.
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "lib/decode_words.h"
#include "lib/event_sink.h"
#include "lib/json.h"
#include "lib/result.h"

namespace quillbee {

class AppState;
class Runtime;

// A reply body: JSON text, or raw bytes for the two byte-answering commands.
struct Reply {
  std::string body;
  bool raw = false;

  static Reply json(const Json& v) { return Reply{v.dump(-1, ' ', false, Json::error_handler_t::replace), false}; }
  static Reply json(const OrderedJson& v) {
    return Reply{v.dump(-1, ' ', false, OrderedJson::error_handler_t::replace), false};
  }
  static Reply null() { return Reply{"null", false}; }
  static Reply bytes(std::string b) { return Reply{std::move(b), true}; }
};

using CommandResult = Result<Reply>;
// Called exactly once per handled request, possibly from a worker thread.
using Responder = std::function<void(CommandResult)>;

struct CommandRequest {
  std::string name;
  bool bytes_body = false;  // the body is raw bytes rather than JSON
  std::string body;
};

inline constexpr const char* kNoPathText = "No file or folder was chosen.";
inline constexpr const char* kPathWithNulText =
    "That path holds a character that file names can’t contain.";
inline constexpr const char* kPathTooLongText = "That path is too long for this computer.";

// The arguments of one request, decoded key by key with the channel's texts.
class CommandArgs {
 public:
  // Parses a JSON body (an empty body counts as {}); fails on malformed JSON
  // and, before parsing, on arrays and objects nested beyond a fixed depth.
  // Every transport's request reaches its command through here.
  static Result<CommandArgs> parse(const std::string& command, bool bytes_body,
                                   const std::string& body);
  static Result<CommandArgs> parse(const std::string& command, bool bytes_body,
                                   std::string&& body);

  const std::string& command() const { return command_; }
  bool is_bytes() const { return bytes_body_; }
  const std::string& bytes() const { return bytes_; }

  Result<std::string> string(const std::string& key) const;
  Result<std::optional<std::string>> optional_string(const std::string& key) const;
  // A file or folder path: a string that names one. Empty texts, texts with
  // a NUL (which every system call would cut short) and texts longer than any
  // path the system accepts are refused with a sentence, so no command acts
  // on a name other than the one its reply quotes.
  Result<std::string> path(const std::string& key) const;
  Result<std::optional<std::string>> optional_path(const std::string& key) const;
  Result<bool> boolean(const std::string& key) const;
  Result<Json> array(const std::string& key) const;
  // The raw value of a key, for decoders of records; missing keys fail.
  Result<Json> value(const std::string& key) const;
  Result<std::optional<Json>> optional_value(const std::string& key) const;

  // "invalid args `{key}` for command `{command}`: {reason}"
  Failure invalid(const std::string& key, const std::string& reason) const;
  // Whether the object at the given JSON pointer (e.g. "/statements/0") was
  // written with a key twice; gives the first such key.
  std::optional<std::string> duplicate_key_at(const std::string& pointer) const;
  bool key_duplicated_at(const std::string& pointer, const std::string& key) const {
    return duplicates_.count({pointer, key}) > 0;
  }

 private:
  Result<const Json*> present(const std::string& key) const;
  std::string command_;
  bool bytes_body_ = false;
  std::string bytes_;
  Json object_ = Json::object();
  std::set<std::pair<std::string, std::string>> duplicates_;  // (pointer, key)
};

struct CommandContext {
  AppState& state;
  Runtime& runtime;
  EventSink& events;
};

using Handler = CommandResult (*)(CommandContext&, const CommandArgs&);

}  // namespace quillbee
