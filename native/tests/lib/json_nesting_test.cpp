// Measuring the nesting of a JSON text without parsing it.
#include "lib/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbee {
namespace {

TEST(JsonNesting, FindsTheFirstLevelPastTheLimitAndItsMember) {
  struct Case {
    std::string text;
    size_t limit;
    bool deep;
    std::optional<std::string> member;
  } cases[] = {
      {"[[[]]]", 3, false, std::nullopt},
      {"[[[[]]]]", 3, true, std::nullopt},
      {R"({"a":[[]]})", 3, false, std::nullopt},
      {R"({"a":[[[]]]})", 3, true, "a"},
      // The member in which it happens, not the first one.
      {R"({"a":[1,[2]],"b":{"c":[[]]}})", 3, true, "b"},
      {R"({"a":"x","b\"q":[[[]]]})", 3, true, R"(b\"q)"},
      // Brackets and quotes inside strings are text.
      {R"({"a":"[[[[{{{{\"[[[["})", 3, false, std::nullopt},
      {R"(["\\",[[[]]]])", 3, true, std::nullopt},
      // Siblings do not add up.
      {"[[],[],[[]],{}]", 3, false, std::nullopt},
      {"[[[]]][[[]]]", 3, false, std::nullopt},
      // A string left open hides what follows; the parse refuses such text anyway.
      {R"(["[[[[)", 3, false, std::nullopt},
      {"", 0, false, std::nullopt},
      {"{}", 0, true, std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = find_nesting_deeper_than(c.text, c.limit);
    EXPECT_EQ(found.has_value(), c.deep) << c.text;
    if (!found) continue;
    std::optional<std::string> member;
    if (found->member) member = std::string(*found->member);
    EXPECT_EQ(member, c.member) << c.text;
  }
}

TEST(JsonNesting, MeasuresAMegabyteOfBracketsInOnePass) {
  const std::string deep = std::string(1 << 20, '[');
  auto found = find_nesting_deeper_than(deep, 100);
  ASSERT_TRUE(found.has_value());
  EXPECT_FALSE(found->member.has_value());
  EXPECT_FALSE(find_nesting_deeper_than(std::string(1 << 20, '"'), 100).has_value());
}

}  // namespace
}  // namespace quillbee
