/*
 * Forks the program with an environment built by hand, learns its port and access code from the
 * first line on its standard output, and then sends it requests through libcurl. The constructor
 * does the whole start-up, so a failed start shows only as a port of 0. Each request opens its own
 * curl handle, which leaves pid_ as the state that changes later: stop() resets it once the child
 * is reaped. Standard error goes to a temporary file that lives until the destructor runs.
 */
#include "support/headless_process.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace quillbee::testing {
namespace {

// Returning the full byte count tells curl the data was taken; a smaller number would abort the
// transfer.
size_t collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

// Curl passes one header line at a time. "Content-Type: text/html\r\n" is stored as "content-type"
// with "text/html"; the status line has no colon and is skipped, and a repeated header keeps its
// last value.
size_t collect_header(char* data, size_t size, size_t n, void* user) {
  std::string line(data, size * n);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
  }
  return size * n;
}

}  // namespace

// A transfer that fails leaves status at 0, which no HTTP answer has. The body is sent for POST
// alone.
HttpReply http_request(const std::string& method, const std::string& url, const std::string& body,
                       const std::map<std::string, std::string>& headers) {
  HttpReply reply;
  CURL* curl = curl_easy_init();
  curl_slist* list = nullptr;
  for (const auto& [k, v] : headers) list = curl_slist_append(list, (k + ": " + v).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "POST") {
    // Curl keeps this pointer without copying, so body must outlive the perform call. The explicit
    // size lets raw bytes include zeros.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    char* type = nullptr;
    // The string belongs to the curl handle, so it is copied before the cleanup below.
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    if (type) reply.content_type = type;
  }
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return reply;
}

HeadlessProcess::HeadlessProcess(const std::string& data_dir,
                                 std::map<std::string, std::string> extra_env,
                                 std::vector<std::string> unset_env,
                                 std::vector<std::string> arguments) {
  int out[2];
  // Returning here leaves pid_ at -1 and stderr_path_ empty, which makes the destructor do
  // nothing.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  char err_tmpl[] = "/tmp/quillbee-stderr-XXXXXX";
  int err_fd = mkstemp(err_tmpl);
  stderr_path_ = err_tmpl;

  bool token_unset = false;
  // Listing the token in unset_env suppresses the default and leaves token_ empty, so invoke()
  // then sends an empty token unless the caller passes one.
  for (auto& u : unset_env) token_unset |= u == "QUILLBEE_SHELL_TOKEN";
  if (!token_unset && !extra_env.count("QUILLBEE_SHELL_TOKEN"))
    extra_env["QUILLBEE_SHELL_TOKEN"] = kTestScriptToken;
  if (!token_unset) token_ = extra_env["QUILLBEE_SHELL_TOKEN"];
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    std::string key = kv.substr(0, kv.find('='));
    // Inherited values that are set again below are left out, so no key appears twice in the
    // child's environment.
    if (key == "QUILLBEE_DATA_DIR" || extra_env.count(key)) continue;
    bool drop = false;
    for (auto& u : unset_env) drop |= u == key;
    if (!drop) env_strings.push_back(kv);
  }
  env_strings.push_back("QUILLBEE_DATA_DIR=" + data_dir);
  for (const auto& [k, v] : extra_env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // Pointers are taken only once env_strings is complete, since a later push_back could move the
  // strings.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    // dup2 clears close-on-exec on the copy, so descriptor 1 survives execve while the pipe's
    // original ends close.
    dup2(out[1], 1);
    dup2(err_fd, 2);
    std::vector<const char*> argv = {QUILLBEE_BINARY, "--headless"};
    for (const auto& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    execve(QUILLBEE_BINARY, const_cast<char**>(argv.data()), envp.data());
    // Reached only when execve fails. _exit skips the parent's exit handlers and buffered output
    // copied by fork.
    _exit(127);
  }
  // The parent must drop its write end, or the read loop below would never see EOF if the child
  // died early.
  close(out[1]);
  close(err_fd);
  // Read the ready line (or EOF when start-up failed).
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1) {
    if (c == '\n') break;
    line += c;
  }
  close(out[0]);
  ready_line_ = line;
  const std::string prefix = "listening on http://127.0.0.1:";
  if (line.rfind(prefix, 0) == 0) {
    port_ = std::atoi(line.c_str() + prefix.size());
    auto c = line.find("?access=");
    if (c != std::string::npos) code_ = line.substr(c + 8);
  }
}

HeadlessProcess::~HeadlessProcess() {
  if (pid_ > 0) stop(SIGKILL);
  if (!stderr_path_.empty()) unlink(stderr_path_.c_str());
}

std::string HeadlessProcess::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

HttpReply HeadlessProcess::invoke(const std::string& command, const std::string& body, bool bytes,
                                  std::optional<std::string> token,
                                  std::map<std::string, std::string> headers) const {
  headers["Content-Type"] = bytes ? "application/octet-stream" : "application/json";
  // An explicit empty token is sent as it is; only nullopt falls back to token_. Both headers
  // override entries the caller passed under the same names.
  headers["X-Quillbee-Token"] = token.value_or(token_);
  return http_request("POST", base_url() + "/ipc/" + command, body, headers);
}

HttpReply HeadlessProcess::get(const std::string& path,
                               std::map<std::string, std::string> headers) const {
  return http_request("GET", base_url() + path, "", headers);
}

int HeadlessProcess::stop(int signal_number) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal_number);
  int status = 0;
  // The exit hook checkpoints the log and the scheduler winds down: on a
  // loaded machine that can take seconds, so the bound is generous.
  for (int i = 0; i < 1200; ++i) {
    // Polling with WNOHANG bounds the wait: 1200 rounds of 50 ms make about 60 seconds before
    // SIGKILL.
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Clearing pid_ after the reap keeps a second stop(), or the destructor, from signalling a
      // process id the system may have reused.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return -1;
}

std::string HeadlessProcess::stderr_text() const {
  std::ifstream in(stderr_path_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quillbee::testing
