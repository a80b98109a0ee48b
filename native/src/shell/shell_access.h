// Who may use the headless shell. The address it prints goes where the
// student pastes it, and a browser started with it on its command line shows
// it to every account of the computer (/proc/PID/cmdline), so that address
// carries only a one-time code: the first page to present it gets a session
// secret of its own, which it keeps in its tab (session storage is scoped by
// origin, port included, unlike a cookie) and sends as a header. Once spent,
// the code opens nothing. A token the student sets in the environment for
// scripts keeps working beside the sessions.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillbee::shell {

class ShellAccess {
 public:
  // `random_secret` answers a fresh unguessable text for each code and session.
  ShellAccess(std::string script_token, std::function<std::string()> random_secret);

  // A new one-time code; the one still waiting, if any, stops working.
  const std::string& issue_code();
  // The session secret for a matching waiting code, which is then spent;
  // nothing for any other text.
  std::optional<std::string> exchange(const std::string& code);
  // Whether a presented credential is the script token or a page's session.
  bool authorises(const std::string& credential) const;

 private:
  std::string script_token_;
  std::function<std::string()> random_secret_;
  std::string waiting_code_;
  std::vector<std::string> sessions_;
};

// Compares without an early exit, so the time taken says nothing of how much matched.
bool constant_time_equal(const std::string& a, const std::string& b);

// 32 bytes from the system's random source, as hex.
std::string random_hex_secret();

}  // namespace quillbee::shell
