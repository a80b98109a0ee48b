// The interface's scripts unpacked before the page asks for them. The window serves its files on
// the main loop that also draws it, and the screens' script (over half a megabyte) took about 10 ms
// to unpack there at every start, after the page had asked for it and while it waited. A thread
// started with the window unpacks every script while the page's process is still launching; the
// first request for a script takes its unpacked copy, and a script asked for before its copy is
// ready is unpacked at the request as before.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace quillbee::shell {

/** Unpacks the embedded scripts on a thread of its own for as long as it lives (it waits for that
 * thread). */
class ScriptsAhead {
 public:
  ScriptsAhead();
  ~ScriptsAhead();
  ScriptsAhead(const ScriptsAhead&) = delete;
  ScriptsAhead& operator=(const ScriptsAhead&) = delete;

 private:
  std::jthread worker_;
};

/**
 * The unpacked body of the script at `path` when it was unpacked ahead and not yet taken; the copy
 * is handed over once, and a path asked for before its copy is ready is then not kept at all (a
 * later request unpacks it again, as every request did before).
 */
std::optional<std::string> take_unpacked_script(std::string_view path);

}  // namespace quillbee::shell
