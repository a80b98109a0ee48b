/*
 * Runs the sign-in listener on real loopback sockets, with the test playing the browser. Waiting
 * for a callback blocks, so it mostly runs on a second thread while the test thread sends raw
 * requests. The wait takes over the listener, goes on past requests that are no callback, and ends
 * with a code, an error or a timeout. The port is free again once it returns.
 */
#include "oauth/loopback.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "../support/services/fake_http_server.h"

namespace quillbee::oauth {
namespace {

using quillbee::testing::raw_http_get;

constexpr WaitTiming kFast{std::chrono::milliseconds(3000), std::chrono::milliseconds(10),
                           std::chrono::milliseconds(1000)};

TEST(Loopback, IconRequestThenCallback) {
  // Port 0 lets the system pick a free port, so the tests do not collide with a running program.
  auto listener = open_sign_in_listener(0);
  ASSERT_TRUE(listener.ok()) << listener.error();
  // The port is read now because the other thread moves the listener away.
  int port = listener->port();
  EXPECT_EQ(listener->redirect_uri(), "http://127.0.0.1:" + std::to_string(port) + "/callback");
  auto result = std::async(std::launch::async, [&] {
    return accept_callback(std::move(*listener), "S", "Google Calendar", kFast);
  });
  std::string icon = raw_http_get(port, "GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(icon, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  std::string page = raw_http_get(port, "GET /callback?code=abc&state=S HTTP/1.1\r\n\r\n");
  // Getting the result waits for the other thread to finish; only then is the port expected to be
  // free.
  auto code = result.get();
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(*code, "abc");
  EXPECT_NE(page.find("Google Calendar is connected."), std::string::npos);
  // Closed on return: the port can be bound again at once.
  EXPECT_TRUE(open_sign_in_listener(port).ok());
}

TEST(Loopback, ErrorsStillGetThePage) {
  auto listener = open_sign_in_listener(0);
  ASSERT_TRUE(listener.ok());
  int port = listener->port();
  auto result = std::async(std::launch::async, [&] {
    return accept_callback(std::move(*listener), "S", "Spotify", kFast);
  });
  // A callback without a query ends the wait with an error, unlike the icon request, and the
  // browser still gets a page that says so.
  std::string page = raw_http_get(port, "GET /callback HTTP/1.1\r\n\r\n");
  EXPECT_EQ(result.get().error(), "Unexpected callback");
  EXPECT_NE(page.find("The Spotify connection didn’t complete."), std::string::npos);
}

TEST(Loopback, TimesOutAndFreesThePort) {
  auto listener = open_sign_in_listener(0);
  ASSERT_TRUE(listener.ok());
  int port = listener->port();
  WaitTiming t{std::chrono::milliseconds(100), std::chrono::milliseconds(10),
               std::chrono::milliseconds(100)};
  // No peer ever connects, so this can run on the test thread and ends by its own 100 ms limit.
  auto r = accept_callback(std::move(*listener), "S", "Google Calendar", t);
  EXPECT_EQ(r.error(), "Timed out waiting for Google Calendar. Try connecting again.");
  EXPECT_TRUE(open_sign_in_listener(port).ok());
}

TEST(Loopback, PeerThatSaysNothingOrLeaves) {
  auto listener = open_sign_in_listener(0);
  ASSERT_TRUE(listener.ok());
  int port = listener->port();
  // The receive limit is only 100 ms here because the silent peer below uses all of it, while the
  // whole wait must outlast that.
  WaitTiming t{std::chrono::milliseconds(3000), std::chrono::milliseconds(10),
               std::chrono::milliseconds(100)};
  auto result = std::async(std::launch::async, [&] {
    return accept_callback(std::move(*listener), "S", "Spotify", t);
  });
  // A silent peer times out its receive and gets a 404; the wait goes on.
  EXPECT_EQ(raw_http_get(port, ""), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  // This second peer is served by the same wait, which shows that the silent one did not end it.
  raw_http_get(port, "GET /callback?code=x&state=S HTTP/1.1\r\n\r\n");
  EXPECT_EQ(*result.get(), "x");
}

TEST(Loopback, BusyPort) {
  auto first = open_sign_in_listener(0);
  ASSERT_TRUE(first.ok());
  // The first listener is still alive and holds the port, so opening the same one again must fail.
  auto second = open_sign_in_listener(first->port());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "Couldn’t start the sign-in helper (port " +
                                std::to_string(first->port()) +
                                " is busy). Close other Quillbee windows and try again.");
  EXPECT_EQ(port_busy_text(43822),
            "Couldn’t start the sign-in helper (port 43822 is busy). Close other Quillbee windows "
            "and try again.");
}

}  // namespace
}  // namespace quillbee::oauth
