// The interface and the core name the same commands: every name the interface
// invokes is in the native command list, and every native command is either
// invoked by the interface or named below as not called by it yet. The native
// list (commands/command_list.h) is the source; this reads the interface's
// sources as text, so either side drifting fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "commands/command_list.h"
#include "commands/dispatcher.h"

namespace quillbee {
namespace {

// Where the interface's modules live, below the repository root: the one
// place to change when they move.
constexpr const char* kInterfaceSources = "web/src";

// The interface's functions that take a command name as their first argument.
const std::regex kInvocation(
    R"re(\b(?:call|desktopOnly|invoke)\s*(?:<[^()]*?>)?\s*\(\s*"([a-z0-9_]+)")re");

// Native commands no screen calls yet (the AI screens are not built).
const std::set<std::string> kNotCalledByTheInterfaceYet = {
    "ai_generate", "ai_set_key", "ai_has_key", "ai_clear_key",
};

bool is_interface_module(const std::filesystem::path& p) {
  const std::string name = p.filename().string();
  const std::string ext = p.extension().string();
  if (ext != ".ts" && ext != ".tsx") return false;
  return name.find(".test.") == std::string::npos && name.find(".d.ts") == std::string::npos;
}

std::set<std::string> names_invoked_by_the_interface() {
  const std::filesystem::path root = std::filesystem::path(QUILLBEE_SOURCE_DIR) / kInterfaceSources;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || !is_interface_module(entry.path())) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kInvocation);
         it != std::sregex_iterator(); ++it)
      names.insert((*it)[1].str());
  }
  return names;
}

std::set<std::string> native_names() {
  std::set<std::string> names;
#define QUILLBEE_NAME(name, mode) names.insert(#name);
  QUILLBEE_COMMANDS(QUILLBEE_NAME)
#undef QUILLBEE_NAME
  return names;
}

TEST(CommandContract, TheInterfaceInvokesOnlyNativeCommands) {
  const auto invoked = names_invoked_by_the_interface();
  // A reader that finds nothing would pass vacuously.
  ASSERT_GE(invoked.size(), 20u) << "no command invocations found under " << kInterfaceSources;
  for (const std::string& name : invoked)
    EXPECT_NE(find_command(name), nullptr) << "the interface invokes `" << name
                                           << "`, which the native command list lacks";
}

TEST(CommandContract, EveryNativeCommandIsCalledOrKnownToBeUnusedYet) {
  const auto invoked = names_invoked_by_the_interface();
  for (const std::string& name : native_names()) {
    const bool called = invoked.count(name) > 0;
    const bool waiting = kNotCalledByTheInterfaceYet.count(name) > 0;
    EXPECT_TRUE(called || waiting) << "`" << name << "` is a native command the interface never invokes";
    EXPECT_FALSE(called && waiting) << "`" << name << "` is invoked now: take it off the unused list";
  }
}

}  // namespace
}  // namespace quillbee
