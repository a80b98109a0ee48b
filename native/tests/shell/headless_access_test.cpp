// Who may use the headless shell: the printed address's one-time code, the
// sessions it buys, the script token, and what launched programs inherit.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "lib/json.h"
#include "shell/shell_access.h"
#include "support/headless_process.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

using testing::HeadlessProcess;
using testing::HttpReply;

// A file that is missing or cannot be opened reads as an empty string, so callers can poll for a
// page that has not been written yet.
std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls for what the program does in its own time (a signal handled, a child started).
template <typename Predicate>
bool eventually(Predicate done) {
  // 400 rounds of 25 ms give about ten seconds of waiting; the check after the loop catches a
  // change made during the last sleep.
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return done();
}

// Offers the code in a header with an empty body and no token, since the code is all a newcomer
// holds. The caller judges the reply.
HttpReply trade(const HeadlessProcess& app, const std::string& code) {
  return testing::http_request("POST", app.base_url() + "/session", "", {{"X-Quillbee-Code", code}});
}

// The marker is 8 characters long and the code the 64 after it. A page cut short gives fewer than
// 64, so callers that need a whole code check its length or compare it with a known one.
std::string code_in(const std::string& page) {
  auto at = page.find("?access=");
  return at == std::string::npos ? "" : page.substr(at + 8, 64);
}

TEST(ShellAccess, ACodeBuysOneSessionAndIsSpent) {
  int n = 0;
  // The counting generator makes every secret different and predictable: "secret-1", then
  // "secret-2". It holds `n` by reference, so `n` has to be declared before `access` and outlive
  // it.
  shell::ShellAccess access("", [&n] { return "secret-" + std::to_string(++n); });
  const std::string code = access.issue_code();
  EXPECT_FALSE(access.authorises(code));
  auto session = access.exchange(code);
  ASSERT_TRUE(session);
  EXPECT_TRUE(access.authorises(*session));
  EXPECT_FALSE(access.authorises(code));
  EXPECT_FALSE(access.exchange(code));
  EXPECT_FALSE(access.authorises(""));
}

TEST(ShellAccess, AFreshCodeEndsTheOneWaitingAndTheScriptTokenStays) {
  int n = 0;
  shell::ShellAccess access("script", [&n] { return "secret-" + std::to_string(++n); });
  const std::string old_code = access.issue_code();
  const std::string new_code = access.issue_code();
  // Tried before the new code is traded, so the refusal can only come from the replacement, not
  // from a session already bought.
  EXPECT_FALSE(access.exchange(old_code));
  EXPECT_TRUE(access.exchange(new_code));
  EXPECT_TRUE(access.authorises("script"));
  // No code is waiting by now, and an empty one must not pass for a match with that.
  EXPECT_FALSE(access.exchange(""));
}

TEST(HeadlessAccess, ThePrintedCodeIsSpentByTheFirstPageAndThenOpensNothing) {
  testing::TempDir tmp;
  HeadlessProcess app((tmp / "data").string(), {}, {"QUILLBEE_SHELL_TOKEN"});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  const std::string code = app.code();
  ASSERT_FALSE(code.empty());
  // The code itself is no credential, before its trade or after.
  EXPECT_EQ(app.invoke("app_info", "{}", false, code).status, 403);

  // Succeeds although the code was just refused as a token: presenting it in the wrong place must
  // not spend it.
  auto traded = trade(app, code);
  ASSERT_EQ(traded.status, 200) << traded.body;
  const std::string session = Json::parse(traded.body)["session"];
  EXPECT_EQ(app.invoke("app_info", "{}", false, session).status, 200);

  EXPECT_EQ(app.invoke("app_info", "{}", false, code).status, 403);
  // These two addresses take their credential from the query string instead of a header, so the
  // spent code has to be refused there as well.
  EXPECT_EQ(app.get("/events?token=" + code).status, 403);
  EXPECT_EQ(app.get("/preview/nothing.png?token=" + code).status, 403);
  // The same missing picture gives 404 to a valid session, which shows that the 403 above came
  // from the credential and not from the path.
  EXPECT_EQ(app.get("/preview/nothing.png?token=" + session).status, 404);
  auto again = trade(app, code);
  EXPECT_EQ(again.status, 403);
  EXPECT_EQ(Json::parse(again.body),
            "This address has been used already. For a fresh one, press Enter in the terminal "
            "running Quillbee’s headless shell.");
  // The page's address can carry the code in its query; this header keeps browsers from passing
  // that address on as a referrer. Refusals must send it too.
  EXPECT_EQ(app.get("/").headers["referrer-policy"], "no-referrer");
  EXPECT_EQ(again.headers["referrer-policy"], "no-referrer");
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST(HeadlessAccess, AFreshAddressComesOnRequestInAPrivateRedirectPage) {
  testing::TempDir tmp;
  const auto runtime = tmp / "run";
  std::filesystem::create_directory(runtime);
  // Pointing the runtime folder into the temporary one makes the page's path predictable and keeps
  // the test out of the user's real session folder.
  HeadlessProcess app((tmp / "data").string(), {{"XDG_RUNTIME_DIR", runtime.string()}});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  const auto page = runtime / "quillbee" / ("headless-" + std::to_string(app.port()) + ".html");
  // Polled, because the page may appear only after the ready line has been printed.
  ASSERT_TRUE(eventually([&] { return code_in(read_text(page)) == app.code(); })) << read_text(page);
  struct stat st {};
  ASSERT_EQ(::stat(page.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: the page holds a live code, so
  // only its owner may read it, and only its owner may enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(page.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ::kill(app.pid(), SIGUSR1);
  std::string fresh;
  // The length rules out a missing or half-written page, the comparison one that still holds the
  // first code. The accepted code stays in `fresh` for the trades below.
  ASSERT_TRUE(eventually([&] {
    fresh = code_in(read_text(page));
    return fresh.size() == 64 && fresh != app.code();
  }));
  // The order matters: the old code is refused while the new one is still unspent, and that failed
  // trade must not use up the new one.
  EXPECT_EQ(trade(app, app.code()).status, 403) << "the earlier code stopped working";
  EXPECT_EQ(trade(app, fresh).status, 200);
  // Checked without polling, so the page has to be gone by the time the reply to the trade
  // arrives.
  EXPECT_FALSE(std::filesystem::exists(page)) << "a spent page is removed";
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

// A launched browser or file opener could hand the token on (and shows its
// environment to its own children): only the token stays behind.
TEST(HeadlessAccess, LaunchedProgramsDoNotInheritTheScriptToken) {
  testing::TempDir tmp;
  const auto share = tmp / "share";
  const auto config = tmp / "config";
  const auto seen = tmp / "environment.txt";
  std::filesystem::create_directories(share / "applications");
  std::filesystem::create_directories(config);
  const auto browser = tmp / "browser.sh";
  // The script writes under a temporary name and then renames, so once `seen` exists it is
  // complete and waiting for its existence is enough.
  testing::write_file(browser, "#!/bin/sh\nenv > '" + seen.string() + ".tmp' && mv '" +
                                   seen.string() + ".tmp' '" + seen.string() + "'\n");
  std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
  testing::write_file(share / "applications" / "recording-browser.desktop",
                      "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + browser.string() +
                          " %u\nMimeType=x-scheme-handler/http;\n");
  // Makes the recorder the default for http links, so opening one runs the script instead of a
  // real browser.
  testing::write_file(config / "mimeapps.list",
                      "[Default Applications]\nx-scheme-handler/http=recording-browser.desktop\n");
  HeadlessProcess app((tmp / "data").string(),
                      {{"XDG_DATA_HOME", share.string()},
                       {"XDG_CONFIG_HOME", config.string()},
                       {"QUILLBEE_SHELL_TOKEN", "script-token"}});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  auto opened = app.invoke("open_url", R"({"url":"http://example.invalid/"})");
  ASSERT_EQ(opened.status, 200) << opened.body;
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(seen); }));
  const std::string environment = read_text(seen);
  // Searches for the variable's name, so even an empty leftover would fail. The next check proves
  // that the rest of the environment did arrive, so the token is not missing merely because
  // nothing was passed on.
  EXPECT_EQ(environment.find("QUILLBEE_SHELL_TOKEN"), std::string::npos);
  EXPECT_NE(environment.find("XDG_DATA_HOME=" + share.string()), std::string::npos);
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace quillbee

namespace quillbee {
namespace {

// A listening socket on [::1] of the test's own (port 0 picks one); -1 when the
// port is taken, -2 when this machine has no IPv6 loopback.
int listen_on_ipv6_loopback(int port, int* bound_port = nullptr) {
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -2;
  int one = 1;
  ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  address.sin6_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    // Saved first, because close() may overwrite errno.
    const int err = errno;
    ::close(fd);
    return err == EADDRINUSE ? -1 : -2;
  }
  // Asks the system for the address really bound: with port 0 the chosen number is known only now.
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  if (bound_port) *bound_port = ntohs(address.sin6_port);
  return fd;
}

// "localhost" may lead a browser to [::1]: while the shell runs, no other
// program may listen there on its port.
TEST(HeadlessAccess, HoldsItsPortOnBothLoopbackAddresses) {
  // Only finds out whether IPv6 loopback works here; it is closed again before the shell starts.
  int probe = listen_on_ipv6_loopback(0);
  if (probe == -2) GTEST_SKIP() << "no IPv6 loopback here";
  ::close(probe);
  testing::TempDir tmp;
  HeadlessProcess app((tmp / "data").string());
  ASSERT_TRUE(app.ready()) << app.ready_line();
  // Exactly -1 is wanted: -2 would mean a failure other than a port in use.
  EXPECT_EQ(listen_on_ipv6_loopback(app.port()), -1);
  // Imitates a browser that resolved "localhost" to [::1]: the connection goes to the IPv6 address
  // while the Host header still says localhost.
  EXPECT_EQ(testing::http_request("POST", "http://[::1]:" + std::to_string(app.port()) + "/ipc/app_info",
                                  "{}", {{"X-Quillbee-Token", app.token()}, {"Host", "localhost:" + std::to_string(app.port())}})
                .status,
            200);
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST(HeadlessAccess, DoesNotStartWhenAnotherProgramHoldsItsPortOnIpv6Loopback) {
  int port = 0;
  // Stays open until the end of the test, so the port is taken for the whole of the shell's start.
  int squatter = listen_on_ipv6_loopback(0, &port);
  if (squatter == -2) GTEST_SKIP() << "no IPv6 loopback here";
  ASSERT_GE(squatter, 0);
  testing::TempDir tmp;
  HeadlessProcess app((tmp / "data").string(), {}, {}, {"--port", std::to_string(port)});
  EXPECT_FALSE(app.ready()) << app.ready_line();
  // Exit status 1 shows that the shell gave up by itself; one that was running would answer
  // SIGTERM with 0, as in the tests above.
  EXPECT_EQ(app.stop(SIGTERM), 1);
  EXPECT_NE(app.stderr_text().find("Could not listen on [::1]:" + std::to_string(port)), std::string::npos)
      << app.stderr_text();
  ::close(squatter);
}

}  // namespace
}  // namespace quillbee
