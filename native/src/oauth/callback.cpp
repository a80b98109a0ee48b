/*
 * Decides from the first line of an HTTP request whether it is the sign-in redirect and whether it
 * carries a usable code, and builds the page sent in answer. The line is split into words, the
 * second word's query is cut into name and value pairs, and a fixed order of tests picks the
 * outcome. Nothing is kept between calls.
 */
#include "oauth/callback.h"

#include <cctype>
#include <vector>

namespace quillbee::oauth {
namespace {

// The views point into `line`, so they last only as long as the caller's text. Runs of whitespace
// give no empty words, and a trailing "\r" is dropped.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

CallbackDecision decide_callback(std::string_view first_line, std::string_view expected_state,
                                 std::string_view label) {
  CallbackDecision d;
  if (first_line.find("/callback") == std::string_view::npos) return d;
  d.is_callback = true;
  auto w = words(first_line);
  const std::string_view prefix = "/callback?";
  // In "GET /callback?code=a&state=b HTTP/1.1" the target is w[1]. A bare "/callback" has no query
  // and ends here as an error.
  if (w.size() < 2 || w[1].substr(0, prefix.size()) != prefix) {
    d.error = "Unexpected callback";
    return d;
  }
  std::string_view query = w[1].substr(prefix.size());
  std::optional<std::string_view> code, state, error;
  while (true) {
    size_t amp = query.find('&');
    // Without a further "&", `amp` is npos and the piece is all that remains. When a name is
    // repeated, the last value wins.
    std::string_view piece = query.substr(0, amp);
    size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
    if (name == "code") code = value;
    else if (name == "state") state = value;
    else if (name == "error") error = value;
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  const std::string l(label);
  // The provider's own error comes first, since such a reply normally has no code and would
  // otherwise be reported as a missing one.
  if (error) {
    if (*error == "access_denied") d.error = "You cancelled the " + l + " connection.";
    else d.error = l + " said: " + std::string(*error);
  } else if (!code) {
    d.error = l + " didn’t return a code";
  } else if (!state) {
    d.error = "Missing state";
  } else if (*state != expected_state) {
    d.error = "Security check failed (state mismatch). Please try again.";
  } else {
    d.code = std::string(*code);
  }
  return d;
}

std::string callback_reply(bool success, std::string_view label) {
  const std::string l(label);
  std::string text = success
                         ? l + " is connected. You can close this tab and go back to Quillbee."
                         : "The " + l +
                               " connection didn’t complete. You can close this tab and try again "
                               "in Quillbee.";
  std::string body =
      "<!doctype html><meta charset=utf-8><title>Quillbee</title><body style=\"font:16px "
      "-apple-system,sans-serif;display:grid;place-items:center;height:90vh;color:#1c2226\"><p>" +
      text + "</p>";
  // Content-Length counts bytes, as size() does, so the multi-byte apostrophe in the failure text
  // is measured correctly.
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace quillbee::oauth
