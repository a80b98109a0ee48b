// The window's command channel without the web view: who may call it and how a command's outcome
// becomes an answer. Kept free of GTK so the rules are tested on their own.
#pragma once
#include <string>
#include <string_view>

#include "commands/command.h"
#include "lib/json.h"
#include "shell/assets.h"

namespace quillbee::shell::window {

/** The host every window scheme uses ("quillbee://localhost/…"). */
inline constexpr std::string_view kLocalHost = "localhost";

/** The origin of the window's own pages, the only one that may reach the command channel. */
inline std::string app_origin() { return std::string(kAssetScheme) + "://" + std::string(kLocalHost); }

/**
 * Whether a request comes from the window's own page. A frame from anywhere else (a stored
 * material, a sandboxed frame with its opaque "null" origin, a page the view was somehow led to)
 * is refused, and so is a request that names no origin at all: the page's fetches always send one.
 */
inline bool is_app_origin(const char* origin) { return origin != nullptr && origin == app_origin(); }

/** The command named by a channel path ("/app_info"); empty when the path names none. */
inline std::string command_from_path(std::string_view path) {
  if (path.size() < 2 || path.front() != '/') return {};
  path.remove_prefix(1);
  if (path.find('/') != std::string_view::npos) return {};
  return std::string(path);
}

struct ChannelAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
};

inline ChannelAnswer text_answer(int status, const std::string& text) {
  return {status, "application/json",
          Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)};
}

/** A command's reply as 200 (JSON or raw bytes), its failure text as a JSON string with 400. */
inline ChannelAnswer command_answer(const CommandResult& result) {
  if (!result.ok()) return text_answer(400, result.error());
  const Reply& reply = result.value();
  return {200, reply.raw ? "application/octet-stream" : "application/json", reply.body};
}

/** The same, with the reply's body moved rather than copied (a whole database file for sync). */
inline ChannelAnswer command_answer(CommandResult&& result) {
  if (!result.ok()) return text_answer(400, result.error());
  Reply& reply = result.value();
  return {200, reply.raw ? "application/octet-stream" : "application/json", std::move(reply.body)};
}

/** The JavaScript that hands one native event to the page's listeners. */
inline std::string event_script(const std::string& name, const std::string& payload_json) {
  // Both values travel as JSON string literals (ASCII only), which are valid JavaScript strings.
  auto literal = [](const std::string& text) {
    return Json(text).dump(-1, ' ', true, Json::error_handler_t::replace);
  };
  return "window.__quillbeeEmit&&window.__quillbeeEmit(" + literal(name) + "," +
         literal(payload_json) + ");";
}

}  // namespace quillbee::shell::window
