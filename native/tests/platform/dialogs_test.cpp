// What the page may ask of the file dialogs.
#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace quillbee::platform {
namespace {

using Kind = FileDialogRequest::Kind;

// Walks through an open, a folder and a save request, since the kind decides which options take
// effect. A filter extension may come with or without its leading dot; both are stored without it.
TEST(FileDialogRequest, ReadsThePagesRequest) {
  auto open = parse_file_dialog_request(Json::parse(R"({
      "kind": "open", "title": "Add files", "multiple": true,
      "filters": [{"name": "Backups", "extensions": ["sqlite3", ".db"]}]})"));
  ASSERT_TRUE(open) << open.error();
  EXPECT_EQ(open->kind, Kind::kOpen);
  EXPECT_EQ(open->title, "Add files");
  EXPECT_TRUE(open->multiple);
  EXPECT_FALSE(open->directory);
  ASSERT_EQ(open->filters.size(), 1u);
  EXPECT_EQ(open->filters[0].name, "Backups");
  EXPECT_EQ(open->filters[0].extensions, (std::vector<std::string>{"sqlite3", "db"}));

  auto folder = parse_file_dialog_request(
      Json::parse(R"({"kind": "open", "directory": true, "multiple": true})"));
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->directory);
  EXPECT_FALSE(folder->multiple);  // one folder at a time

  // A save names a single file, so "multiple" is accepted but has no effect. A filter without a
  // name is given "Files".
  auto save = parse_file_dialog_request(Json::parse(
      R"({"kind": "save", "title": "Export", "defaultPath": "quillbee.json", "multiple": true,
          "filters": [{"extensions": ["json"]}]})"));
  ASSERT_TRUE(save);
  EXPECT_EQ(save->kind, Kind::kSave);
  EXPECT_EQ(save->default_path, "quillbee.json");
  EXPECT_FALSE(save->multiple);
  EXPECT_EQ(save->filters[0].name, "Files");
}

// The cases cover a wrong outer type, a missing or unknown kind, options of the wrong type and
// unusable extensions. Characters such as "*", "[" and "/" are refused in an extension because it
// later becomes part of a file pattern, where they would change what matches.
TEST(FileDialogRequest, RefusesWhatItCannotUse) {
  const char* cases[] = {
      R"([])",
      R"({})",
      R"({"kind": "delete"})",
      R"({"kind": "open", "title": 5})",
      R"({"kind": "open", "multiple": "yes"})",
      R"({"kind": "open", "filters": {"name": "x"}})",
      R"({"kind": "open", "filters": [{"name": "x"}]})",
      R"({"kind": "open", "filters": [{"extensions": [1]}]})",
      R"({"kind": "open", "filters": [{"extensions": ["*"]}]})",
      R"({"kind": "open", "filters": [{"extensions": ["../x"]}]})",
      R"({"kind": "open", "filters": [{"extensions": ["p[df]"]}]})",
      R"({"kind": "open", "filters": [{"extensions": [""]}]})",
  };
  for (const char* c : cases) {
    auto request = parse_file_dialog_request(Json::parse(c));
    EXPECT_FALSE(request) << c;
    // The error text is read only after a refusal, since a request that was wrongly accepted has
    // none.
    if (!request) {
      EXPECT_EQ(request.error(), "The dialog request is not valid.");
    }
  }
}

// Glob patterns respect letter case, so each letter becomes a pair of both forms. Digits and inner
// dots stay as they are: "sqlite3" ends in a plain 3.
TEST(FileDialogRequest, ExtensionPatternsIgnoreLetterCase) {
  EXPECT_EQ(extension_pattern("pdf"), "*.[pP][dD][fF]");
  EXPECT_EQ(extension_pattern("sqlite3"), "*.[sS][qQ][lL][iI][tT][eE]3");
  EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
}

}  // namespace
}  // namespace quillbee::platform
