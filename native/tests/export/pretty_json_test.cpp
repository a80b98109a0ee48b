/*
 * Feeds compact JSON text to append_pretty and compares the result with the JSON library's
 * indented dump.
 */
#include "export/pretty_json.h"

#include <gtest/gtest.h>

#include "lib/json.h"

namespace quillbee::exports {
namespace {

// The layout must be byte for byte the JSON library's own two-space dump.
TEST(AppendPretty, MatchesTheLibraryDump) {
  // Brackets, commas, colons and escaped quotes inside strings must not be taken for structure.
  const char* cases[] = {
      "[]",
      "{}",
      "[{}]",
      R"([{"a":1,"b":[],"c":{}}])",
      R"({"k":[1,2.5,-3,null,true,"x"],"n":{"m":{"o":[[]]}}})",
      R"(["a, \"b\": {c} [d]","back\\slash\\","\u0001\n\t","é 東京 😀"])",
      R"([{"body":"line\r\nline","id":9007199254740993,"r":1e+20}])",
  };
  for (const char* c : cases) {
    Json parsed = Json::parse(c);
    std::string compact = parsed.dump();
    std::string out;
    append_pretty(out, compact, 0);
    EXPECT_EQ(out, parsed.dump(2)) << c;
  }
}

// The first bracket follows the key on its line and gets no indent; later lines are one level
// deeper.
TEST(AppendPretty, StartsAtTheGivenDepth) {
  std::string out = "{\n  \"rows\": ";
  append_pretty(out, R"([{"a":1}])", 1);
  out += "\n}";
  EXPECT_EQ(out, Json::parse(R"({"rows":[{"a":1}]})").dump(2));
}

}  // namespace
}  // namespace quillbee::exports
