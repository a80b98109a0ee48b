// The headless shell's form of the file-preview scheme: stored materials only, with the token.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/headless_process.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

using testing::HeadlessProcess;

// Starts the real headless shell on a fresh data folder and asks it for files under /preview,
// checking status, type and body. Both tests run in the same order: start the process, give up if
// it is not ready, send requests, then expect exit code 0 after SIGTERM. A preview path is the
// prefix joined to the absolute file path, whose own leading slash separates the two, and the
// token travels in the query string.
TEST(HeadlessPreview, ServesStoredMaterialsOnly) {
  testing::TempDir tmp;
  const auto data = tmp / "data";
  HeadlessProcess app(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  // The files are written once the shell is already up, so serving them cannot depend on a list
  // made at start-up.
  testing::write_file(data / "Materials" / "week 1.txt", "photosynthesis");
  testing::write_file(data / "Materials" / "slides.html", "<script>alert(1)</script>");
  const std::string materials = "/preview" + (data / "Materials").string();

  auto served = app.get(materials + "/week%201.txt?token=t");
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, "photosynthesis");
  EXPECT_EQ(served.content_type, "text/plain; charset=utf-8");

  // A page is never served as one.
  auto page = app.get(materials + "/slides.html?token=t");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "application/octet-stream");

  struct Case {
    std::string path;
    long status;
  };
  // A missing or wrong token gives 403. With the right token, a path that is not a stored file
  // gives 404, be it the database, the folder itself or a system file.
  const Case refused[] = {
      {materials + "/week%201.txt", 403},
      {materials + "/week%201.txt?token=wrong", 403},
      {"/preview" + (data / "quillbee.sqlite3").string() + "?token=t", 404},
      {materials + "/../quillbee.sqlite3?token=t", 404},
      {materials + "?token=t", 404},
      {"/preview/etc/passwd?token=t", 404},
  };
  for (const Case& c : refused) EXPECT_EQ(app.get(c.path).status, c.status) << c.path;

  EXPECT_EQ(app.stop(SIGTERM), 0);
}

// A PDF shown in a frame gets the preview's own answer: it says what happened.
TEST(HeadlessPreview, AStoredFileDeletedBehindItsBackIsSaidToBeMissing) {
  testing::TempDir tmp;
  const auto data = tmp / "data";
  HeadlessProcess app(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  const std::string materials = "/preview" + (data / "Materials").string();

  // No file of this name was ever written here, which looks to the shell just like a stored one
  // deleted by hand.
  auto missing = app.get(materials + "/20260314-091502-026-Lecture%203.pdf?token=t");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body,
            "That file is missing from the Quillbee library. It may have been moved or deleted "
            "outside Quillbee.");
  // Nothing is told of files elsewhere.
  for (const std::string& path : {materials + "/../gone.pdf?token=t",
                                  "/preview" + (data / "gone.pdf").string() + "?token=t"}) {
    // The first path begins with the Materials folder as text but leaves it through "..", so it
    // must get the plain answer too.
    auto elsewhere = app.get(path);
    EXPECT_EQ(elsewhere.status, 404) << path;
    EXPECT_EQ(elsewhere.body, "Not found") << path;
  }
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace quillbee
