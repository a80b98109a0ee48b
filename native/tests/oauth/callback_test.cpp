/*
 * Tests how the first line of a browser request is judged during sign-in, and the page sent in
 * reply. The decision has three outcomes: not a callback at all, a callback with a code, or a
 * callback with an error text to show. The service name is passed in and appears in the messages
 * and on the page.
 */
#include "oauth/callback.h"

#include <gtest/gtest.h>

namespace quillbee::oauth {
namespace {

TEST(Callback, Decisions) {
  // An error parameter wins over a code, and it is reported even when the state is missing, as the
  // Spotify check below shows. Of repeated states the last one counts: S then T fails, T then S
  // passes. A path that merely contains /callback is a callback, but an unexpected one.
  struct Case {
    const char* line;
    bool is_callback;
    std::optional<std::string> code;
    std::string error;
  } cases[] = {
      {"GET /favicon.ico HTTP/1.1\r", false, std::nullopt, ""},
      {"", false, std::nullopt, ""},
      {"GET /callback?code=abc&state=S HTTP/1.1\r", true, "abc", ""},
      {"GET /callback HTTP/1.1", true, std::nullopt, "Unexpected callback"},
      {"/callback", true, std::nullopt, "Unexpected callback"},
      {"GET /x/callback?code=a&state=S HTTP/1.1", true, std::nullopt, "Unexpected callback"},
      {"GET /callback?error=access_denied&state=S HTTP/1.1", true, std::nullopt,
       "You cancelled the Google Calendar connection."},
      {"GET /callback?code=abc&error=server_error&state=S HTTP/1.1", true, std::nullopt,
       "Google Calendar said: server_error"},
      {"GET /callback?code=abc HTTP/1.1", true, std::nullopt, "Missing state"},
      {"GET /callback?state=S HTTP/1.1", true, std::nullopt, "Google Calendar didn’t return a code"},
      {"GET /callback?code=abc&state=S&state=T HTTP/1.1", true, std::nullopt,
       "Security check failed (state mismatch). Please try again."},
      {"GET /callback?code=abc&state=T&state=S HTTP/1.1", true, "abc", ""},
      {"GET /callback?code&state=S HTTP/1.1", true, "", ""},  // present, even when empty
      {"GET /callback?code=a%20b&state=S HTTP/1.1", true, "a%20b", ""},  // not decoded
  };
  for (const auto& c : cases) {
    auto d = decide_callback(c.line, "S", "Google Calendar");
    EXPECT_EQ(d.is_callback, c.is_callback) << c.line;
    EXPECT_EQ(d.code, c.code) << c.line;
    // An empty code is still a code, so the error text is compared only when there is none at all.
    if (!d.code) {
      EXPECT_EQ(d.error, c.error) << c.line;
    }
  }
  EXPECT_EQ(decide_callback("GET /callback?error=access_denied HTTP/1.1", "S", "Spotify").error,
            "You cancelled the Spotify connection.");
}

TEST(Callback, PagesCountBytes) {
  std::string reply = callback_reply(false, "Spotify");
  size_t split = reply.find("\r\n\r\n");
  // The body starts after the four characters of the blank line that ends the headers.
  std::string body = reply.substr(split + 4);
  EXPECT_NE(body.find("<p>The Spotify connection didn’t complete. You can close this tab and try "
                      "again in Quillbee.</p>"),
            std::string::npos);
  // The ’ in the page takes three bytes in UTF-8. A length counted in characters would be too
  // small, and the browser would cut off the end of the page.
  EXPECT_NE(reply.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
  EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n", 0), 0u);
  EXPECT_EQ(callback_reply(true, "Google Calendar")
                .substr(callback_reply(true, "Google Calendar").find("<p>")),
            "<p>Google Calendar is connected. You can close this tab and go back to Quillbee.</p>");
  EXPECT_EQ(body.rfind("<!doctype html><meta charset=utf-8><title>Quillbee</title><body style=\"font:"
                       "16px -apple-system,sans-serif;display:grid;place-items:center;height:90vh;"
                       "color:#1c2226\"><p>", 0),
            0u);
}

}  // namespace
}  // namespace quillbee::oauth
