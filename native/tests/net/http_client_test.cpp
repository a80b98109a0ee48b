/*
 * Tests the HTTP client against small servers on loopback, which record what arrives and answer
 * with canned replies. A test sends a request, then looks at both ends: the outcome the client
 * returns and the requests the server saw. An outcome holds either a response, whatever its
 * status, or an error with a kind. Several tests rest on a server having received nothing.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include "../support/services/fake_http_server.h"

namespace quillbee::net {
namespace {

using quillbee::testing::CannedReply;
using quillbee::testing::FakeHttpServer;

TEST(HttpClient, AllowedAddresses) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://api.example.com/v1", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://127.0.0.1/x", false},  // loopback only with an explicit port
      {"http://example.com/", false},
      {"http://localhost:80/", false},
      {"http://127.0.0.1:80@example.com/", false},  // a user part hiding another host
      {"https://user@example.com/", false},
      {"ftp://example.com/", false},
      {"HTTPS://example.com/", false},
      {"file:///etc/passwd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_allowed_url(c.url), c.allowed) << c.url;
}

TEST(HttpClient, SendsMethodHeadersInOrderAndBody) {
  FakeHttpServer server([](const auto&) { return CannedReply{201, "{\"ok\":true}"}; });
  HttpClient client;
  HttpRequest r;
  r.method = "PUT";
  r.url = server.base() + "/a/b?c=d";
  r.headers = {{"x-first", "1"}, {"x-second", "2"}, {"content-type", "application/json"}};
  r.body = "{\"x\":1}";
  auto out = client.send(r);
  ASSERT_TRUE(out.ok()) << out.error.text;
  EXPECT_EQ(out.response->status, 201);
  EXPECT_EQ(out.response->body, "{\"ok\":true}");
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "PUT");
  EXPECT_EQ(reqs[0].target, "/a/b?c=d");
  EXPECT_EQ(reqs[0].body, "{\"x\":1}");
  // libcurl can add an Expect header of its own to a request with a body; the server must not see
  // one.
  EXPECT_FALSE(reqs[0].has_header("expect"));
  // The client may send further headers, so only those set above are picked out, in the order they
  // arrived.
  std::vector<std::string> ours;
  for (auto& [k, v] : reqs[0].headers)
    if (k.rfind("x-", 0) == 0 || k == "content-type") ours.push_back(k);
  EXPECT_EQ(ours, (std::vector<std::string>{"x-first", "x-second", "content-type"}));
}

TEST(HttpClient, NeverFollowsRedirects) {
  // This server exists to notice a followed redirect: its request count must stay at zero.
  FakeHttpServer other([](const auto&) { return CannedReply{200, "leaked"}; });
  FakeHttpServer server([&](const auto&) {
    CannedReply r{302, ""};
    r.headers = {{"Location", other.base() + "/steal"}};
    return r;
  });
  HttpClient client;
  // Following the Location could hand the x-api-key header to another server. The 302 comes back
  // as an ordinary response, so the outcome is ok.
  auto out = client.send(HttpRequest{"GET", server.base() + "/", {{"x-api-key", "secret"}}});
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out.response->status, 302);
  EXPECT_EQ(other.request_count(), 0u);
}

TEST(HttpClient, TimeoutConnectAndRefusedAreTold) {
  FakeHttpServer slow([](const auto&) {
    CannedReply r;
    r.delay = std::chrono::milliseconds(2000);
    return r;
  });
  HttpClient client;
  // The reply is held back for 2000 ms and the request allows 150 ms, so the limit is reached well
  // before an answer.
  HttpRequest r{"GET", slow.base() + "/", {}, std::nullopt, std::chrono::milliseconds(150)};
  auto out = client.send(r);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error.kind, HttpErrorKind::kTimeout);

  int closed_port;
  {
    // The inner scope destroys the server before its port is used, which leaves a port where
    // nobody listens.
    FakeHttpServer gone;
    closed_port = gone.port();
  }
  out = client.send(HttpRequest{"GET", "http://127.0.0.1:" + std::to_string(closed_port) + "/"});
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error.kind, HttpErrorKind::kConnect);

  out = client.send(HttpRequest{"GET", "http://example.com/"});
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error.kind, HttpErrorKind::kRefusedUrl);
}

TEST(HttpClient, RefusesHeaderWithLineBreak) {
  FakeHttpServer server;
  HttpClient client;
  // Sent as it is, the line break would end this header and start a second Host header. The zero
  // count below shows that the request never reached the server.
  auto out = client.send(HttpRequest{"GET", server.base() + "/", {{"x-api-key", "a\r\nHost: evil"}}});
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
}  // namespace quillbee::net
