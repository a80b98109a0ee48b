// Runs the real program as a headless shell for acceptance tests and talks to
// it over its HTTP contract.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillbee::testing {

struct HttpReply {
  long status = 0;
  std::string content_type;
  std::string body;
  // Response header lines by lower-case name.
  std::map<std::string, std::string> headers;
};

class HeadlessProcess {
 public:
  // Starts build/quillbee --headless with the given data folder and extra
  // environment; waits for the ready line. Unless the extra environment names
  // one (or unsets it), the program gets a script token of the test's own.
  // `arguments` follow "--headless".
  explicit HeadlessProcess(const std::string& data_dir,
                           std::map<std::string, std::string> extra_env = {},
                           std::vector<std::string> unset_env = {},
                           std::vector<std::string> arguments = {});
  ~HeadlessProcess();

  bool ready() const { return port_ > 0; }
  int port() const { return port_; }
  int pid() const { return pid_; }
  // The script token (QUILLBEE_SHELL_TOKEN) the program was given; empty when none.
  const std::string& token() const { return token_; }
  // The one-time code of the printed address.
  const std::string& code() const { return code_; }
  const std::string& ready_line() const { return ready_line_; }
  std::string base_url() const;

  // POST /ipc/<command> with a JSON body (or raw bytes when `bytes` is true).
  HttpReply invoke(const std::string& command, const std::string& body = "{}", bool bytes = false,
                   std::optional<std::string> token = std::nullopt,
                   std::map<std::string, std::string> headers = {}) const;
  HttpReply get(const std::string& path, std::map<std::string, std::string> headers = {}) const;

  // Sends a signal and waits; returns the exit status (or -1).
  int stop(int signal_number);
  // Everything the program wrote to standard error so far (after stop()).
  std::string stderr_text() const;

 private:
  int pid_ = -1;
  int port_ = 0;
  std::string token_;
  std::string code_;
  std::string ready_line_;
  std::string stderr_path_;
};

inline constexpr const char* kTestScriptToken = "headless-test-token";

HttpReply http_request(const std::string& method, const std::string& url, const std::string& body,
                       const std::map<std::string, std::string>& headers);

}  // namespace quillbee::testing
