// The real program in its headless shell, started by a test with its own data
// folder and environment, and stopped (SIGTERM, then waited for) at the end.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillbee::testing {

struct ProgramAnswer {
  long status = 0;  // 200 reply, 400 failure text (a JSON string)
  std::string body;
};

class HeadlessProgram {
 public:
  // extra_env: "NAME=value" entries added to (or replacing) the test's own.
  static std::unique_ptr<HeadlessProgram> start(const std::string& data_dir,
                                                const std::vector<std::string>& extra_env,
                                                std::string* why_not);
  ~HeadlessProgram();
  ProgramAnswer call(const std::string& command, const std::string& json_body = "{}");
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_ = "quillbee-test-token";
};

}  // namespace quillbee::testing
