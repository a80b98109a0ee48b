// Material files and opening things, with a fake opener so that nothing is
// ever launched.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app_data_support.h"
#include "backup/folder_lock.h"
#include "commands/handlers.h"
#include "materials/store.h"
#include "platform/durable_write.h"

namespace quillbee::commands {
namespace {

using testing_support::DataFolder;
using testing_support::folder_names;
using testing_support::read_file;
using testing_support::ScopedFakeOpener;
using testing_support::ScopedPlatformClock;
using testing_support::write_file;
namespace fs = std::filesystem;

// Each test gets a data folder, a separate folder of files to choose from and a clock that stands
// still, so that the time stamp at the front of stored names is known in advance.
class Materials : public ::testing::Test {
 protected:
  CommandResult import(const fs::path& src) {
    return data.call(material_import, "material_import", Json{{"src", src}}.dump());
  }
  // Reading text, reading a PDF and deleting all take one `path` argument, so they share this
  // call.
  CommandResult with_path(Handler h, const char* name, const fs::path& p) {
    return data.call(h, name, Json{{"path", p}}.dump());
  }
  // Makes a file outside the library, as a student would pick one. Calling it again with the same
  // name replaces the content.
  fs::path source(const std::string& name, const std::string& content = "content") {
    fs::path p = src_dir / name;
    write_file(p, content);
    return p;
  }
  // Puts a file straight into the Materials folder without importing it, so it has no time stamp
  // of its own and no row in the database.
  fs::path stored(const std::string& name, const std::string& content) {
    fs::path p = data.paths().materials_dir / name;
    write_file(p, content);
    return p;
  }

  DataFolder data;
  // The extra 26 milliseconds show that the stamp's last part is padded to three digits: it ends
  // in 026.
  SystemTime moment = *parse_utc_string("2026-03-14T09:15:02Z") + std::chrono::milliseconds(26);
  ScopedPlatformClock clock{moment};
  // Computed in local time from the moment the clock is fixed at. The clock, this stamp and the
  // imports must all go by that one moment.
  std::string stamp = local_stamp(moment, "%Y%m%d-%H%M%S-%3f");
  fs::path src_dir = [this] {
    fs::path p = data.root() / "chosen";
    fs::create_directories(p);
    return p;
  }();
};

TEST_F(Materials, ImportNamesKindsAndRecord) {
  // The colon and the three hash signs become underscores, leading dots are dropped, and a name
  // with nothing left becomes "file". The kind follows the extension whatever its capitals, so
  // .PDF is a pdf and .Key is slides.
  struct Case {
    std::string name, stored, kind;
  } cases[] = {
      {"Lecture 3: Graphs.PDF", "Lecture 3_ Graphs.PDF", "pdf"},
      {"..hidden.txt", "hidden.txt", "text"},
      {"###", "___", "other"},
      {"...", "file", "other"},
      {"slides.Key", "slides.Key", "slides"},
      // Never a name the start-up sweep takes for a killed import's copy.
      {"notes.importing", "notes_importing", "other"},
  };
  for (const auto& c : cases) {
    auto r = import(source(c.name, "data of " + c.name));
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
    // Checks on the raw text that storedPath is the first member, which a parsed object need not
    // show.
    EXPECT_EQ(r.value().body.substr(0, 14), R"({"storedPath":)");
    Json m = Json::parse(r.value().body);
    fs::path expected = data.paths().materials_dir / (stamp + "-" + c.stored);
    EXPECT_EQ(m["storedPath"], expected.string());
    // The student's own name for the file is kept unchanged in the record; only the name on disk
    // is cleaned.
    EXPECT_EQ(m["originalName"], c.name);
    EXPECT_EQ(m["sizeBytes"], ("data of " + c.name).size());
    EXPECT_EQ(m["kind"], c.kind);
    EXPECT_EQ(read_file(expected), "data of " + c.name);
  }
  // Holds for finished copies and for temporary ones alike: after the imports, no name in the
  // folder may contain the marker of an unfinished import.
  for (const auto& name : folder_names(data.paths().materials_dir))
    EXPECT_EQ(name.find(".importing"), std::string::npos) << name;
}

TEST_F(Materials, SameNameInTheSameMillisecondNeverOverwrites) {
  // With the clock still, all three imports get the same stamp and the same name. The counter goes
  // before the extension, so the later files are still recognised as .md.
  auto first = import(source("Notes.md", "first"));
  auto second = import(source("Notes.md", "second"));
  auto third = import(source("Notes.md", "third"));
  ASSERT_TRUE(first.ok() && second.ok() && third.ok());
  fs::path dir = data.paths().materials_dir;
  EXPECT_EQ(read_file(dir / (stamp + "-Notes.md")), "first");
  EXPECT_EQ(read_file(dir / (stamp + "-Notes (2).md")), "second");
  EXPECT_EQ(read_file(dir / (stamp + "-Notes (3).md")), "third");
  EXPECT_EQ(Json::parse(second.value().body)["storedPath"], (dir / (stamp + "-Notes (2).md")).string());
}

// After a power cut the disk holds what was flushed, in the order it was: the
// copy's content must be on the device while it still has its temporary
// name, and its final name before the page (which then commits the row) is
// told of it.
TEST_F(Materials, ImportFlushesTheCopyBeforeItIsNamed) {
  struct Flush {
    fs::path path;
    std::uintmax_t size;                     // of the flushed file (0 for a folder)
    std::vector<std::string> materials_now;  // the folder's names at that moment
    bool sweep_kept_out;                     // a start-up sweep could not have the folder
  };
  std::vector<Flush> flushes;
  const fs::path dir = data.paths().materials_dir;
  // The observer is called during the import, at each flush, and notes what the folder looks like
  // at that very moment. Checking afterwards could not tell in which order things happened.
  platform::observe_flushes([&](const fs::path& p) {
    std::error_code ec;
    std::uintmax_t size = fs::is_regular_file(p, ec) ? fs::file_size(p, ec) : 0;
    // An exclusive lock on the folder cannot be had while the import holds its own. The attempt
    // fails exactly when a sweep would be kept out, hence the negation.
    flushes.push_back({p, size, folder_names(dir), !backup::FolderLock::try_exclusive(dir)});
  });
  const std::string content(300000, 'p');
  auto r = import(source("Week 1.pdf", content));
  // Taken away before the first assertion, because a failing one leaves the function and the
  // observer refers to local variables.
  platform::observe_flushes(nullptr);
  ASSERT_TRUE(r.ok()) << r.error();

  const std::string temp = stamp + "-Week 1.importing";
  const std::string stored = stamp + "-Week 1.pdf";
  // Exactly two flushes: the complete copy under its temporary name, then the folder after the
  // rename. The second is needed because a new name is an entry in the folder, and flushing the
  // file alone does not make that entry last.
  ASSERT_EQ(flushes.size(), 2u);
  EXPECT_EQ(flushes[0].path, dir / temp);
  EXPECT_EQ(flushes[0].size, content.size());
  EXPECT_EQ(flushes[0].materials_now, std::vector<std::string>{temp});
  EXPECT_TRUE(flushes[0].sweep_kept_out);
  EXPECT_EQ(flushes[1].path, dir);
  // By the time the folder is flushed the temporary name is gone and only the final one is there.
  EXPECT_EQ(flushes[1].materials_now, std::vector<std::string>{stored});
  EXPECT_EQ(read_file(dir / stored), content);
}

TEST_F(Materials, StoredCopiesAreNotExecutable) {
  fs::path script = source("run.sh", "#!/bin/sh\n");
  // The source gets every permission, so execute bits on the copy could only have been carried
  // over from it.
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  auto r = import(script);
  ASSERT_TRUE(r.ok()) << r.error();
  struct stat st;
  ASSERT_EQ(::stat(Json::parse(r.value().body)["storedPath"].get<std::string>().c_str(), &st), 0);
  // The mask 0111 covers the execute bits of the owner, the group and others together.
  EXPECT_EQ(st.st_mode & 0111, 0u);
}

TEST_F(Materials, ImportRefusals) {
  fs::path big = src_dir / "huge.pdf";
  {
    write_file(big, "");
    // One byte over the limit is the smallest size that must be refused.
    fs::resize_file(big, materials::kMaxImportBytes + 1);  // sparse: no real disk use
  }
  // The name looks like a PDF but it is a folder, so the refusal has to come from what the path is
  // and not from its extension.
  fs::create_directories(src_dir / "folder.pdf");
  struct Case {
    fs::path src;
    std::string error;
  } cases[] = {
      {src_dir / "missing.pdf", "That file could not be found."},
      {src_dir / "folder.pdf", "Only individual files can be added."},
      {big, "That file is larger than 512 MB."},
  };
  for (const auto& c : cases) {
    auto r = import(c.src);
    ASSERT_FALSE(r.ok()) << c.src;
    EXPECT_EQ(r.error(), c.error);
  }
  // No refusal may leave anything behind in the library, a temporary copy included.
  EXPECT_TRUE(folder_names(data.paths().materials_dir).empty());
}

TEST_F(Materials, ImportCopyFailure) {
  fs::remove_all(data.paths().materials_dir);
  // With a plain file in the place of the folder, nothing can be created beneath it. The system's
  // reason is passed on after the program's own words.
  write_file(data.paths().materials_dir, "a file where the folder belongs");
  auto r = import(source("a.txt"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Could not copy the file: Not a directory");
}

TEST_F(Materials, ReadText) {
  fs::path md = stored("a.md", "# Heading\nbody");
  EXPECT_EQ(Json::parse(with_path(material_read_text, "material_read_text", md).value().body),
            "# Heading\nbody");

  std::string long_text;
  // That makes 800,002 bytes, as the letter takes two bytes in UTF-8. The answer below has
  // 800,000: the text is shortened by one whole character and no letter is cut in half.
  for (int i = 0; i < 400001; ++i) long_text += "é";
  fs::path big = stored("big.txt", long_text);
  auto r = with_path(material_read_text, "material_read_text", big);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(Json::parse(r.value().body).get<std::string>().size(), 800000u);

  fs::path outside = data.root() / "outside.txt";
  write_file(outside, "secret");
  // The link lies inside the library but leads out of it, so it must be judged by where it points.
  fs::create_symlink(outside, data.paths().materials_dir / "link.txt");
  // A missing file is still placed before it is answered: missing inside the library gets its own
  // message, while a path that leaves it through ".." counts as outside although nothing exists
  // there. The last case ends in the byte E9, which in UTF-8 only begins a longer character.
  struct Case {
    fs::path path;
    std::string error;
  } cases[] = {
      {stored("a.pdf", "%PDF-1.4"), "Only plain-text files can be read directly."},
      {outside, "That file is outside the Quillbee library."},
      {data.paths().materials_dir / "link.txt", "That file is outside the Quillbee library."},
      // Deleted behind the program's back: said so, not called outside.
      {data.paths().materials_dir / "missing.txt",
       "That file is missing from the Quillbee library. It may have been moved or deleted "
       "outside Quillbee."},
      {data.root() / "missing.txt", "That file is outside the Quillbee library."},
      {data.paths().materials_dir / ".." / "missing.txt", "That file is outside the Quillbee library."},
      {stored("latin1.txt", "caf\xe9"), "stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    auto res = with_path(material_read_text, "material_read_text", c.path);
    ASSERT_FALSE(res.ok()) << c.path;
    EXPECT_EQ(res.error(), c.error) << c.path;
  }
}

// A long name keeps its extension, so what is stored is still read, served and
// opened as what it is.
TEST_F(Materials, ALongNamedFileKeepsItsKind) {
  // With the extension the name has 120 characters. The stored one keeps 76 letters and ".pdf", 80
  // in all, so the cut is taken from the stem and the extension survives.
  const std::string stem(116, 'L');
  auto pdf = import(source(stem + ".pdf", "%PDF-1.4"));
  ASSERT_TRUE(pdf.ok()) << pdf.error();
  EXPECT_EQ(Json::parse(pdf.value().body)["storedPath"],
            (data.paths().materials_dir / (stamp + "-" + std::string(76, 'L') + ".pdf")).string());
  auto md = import(source(stem + ".md", "# Long"));
  ASSERT_TRUE(md.ok()) << md.error();
  fs::path stored_md = Json::parse(md.value().body)["storedPath"].get<std::string>();
  EXPECT_EQ(stored_md.extension(), ".md");
  EXPECT_EQ(Json::parse(with_path(material_read_text, "material_read_text", stored_md).value().body),
            "# Long");
}

// Files stored while long names lost their extensions: the materials row
// still knows a text file for one.
TEST_F(Materials, ReadTextOfANameWithoutAKindGoesByItsRow) {
  // The 78 letters and ".m" make 80 characters, which is what remains when a longer name ending in
  // .md is cut at that length.
  const fs::path cut = stored(stamp + "-" + std::string(78, 'L') + ".m", "# Cut");
  const fs::path bare = stored(stamp + "-" + std::string(60, 'L'), "# Bare");
  const fs::path pdf_named = stored("named.pdf", "# Text in a .pdf");
  auto read = [&](const fs::path& p) { return with_path(material_read_text, "material_read_text", p); };
  // Read before any row exists, the name alone decides and the file is refused. The same file is
  // read again below, once its row says text.
  EXPECT_EQ(read(cut).error(), "Only plain-text files can be read directly.");

  // Adds the materials row that ties a stored path to a kind; the lookup has to find it by that
  // path.
  auto row = [&](const fs::path& p, const char* kind) {
    data.sql("INSERT INTO materials (title, kind, file_path) VALUES ('m', '" + std::string(kind) +
             "', '" + p.string() + "')");
  };
  row(cut, "text");
  row(bare, "pdf");
  row(pdf_named, "text");
  auto text = read(cut);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(Json::parse(text.value().body), "# Cut");
  // This name has no extension to go by and its row says pdf, so it stays refused although the
  // content is plain text.
  EXPECT_EQ(read(bare).error(), "Only plain-text files can be read directly.");
  // A name that says what it is decides.
  EXPECT_EQ(read(pdf_named).error(), "Only plain-text files can be read directly.");
}

// A pipe placed in Materials must be refused at once: opening it for reading
// would wait for a writer for ever. (The helper thread stands in for such a
// writer only so that a read that did wait comes back and fails the test
// instead of hanging it.)
TEST_F(Materials, PipesAreRefusedWithoutWaiting) {
  fs::path text_pipe = data.paths().materials_dir / "pipe.txt";
  fs::path pdf_pipe = data.paths().materials_dir / "pipe.pdf";
  ASSERT_EQ(::mkfifo(text_pipe.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(pdf_pipe.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  // Opening a pipe for writing without blocking fails at once while nobody reads from it, so this
  // loop never gets stuck itself. If a command did wait on a pipe, the open would succeed and let
  // it go on.
  std::thread writer([&] {
    while (!done) {
      for (const fs::path& p : {text_pipe, pdf_pipe}) {
        int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      }
      std::this_thread::yield();
    }
  });
  auto text = with_path(material_read_text, "material_read_text", text_pipe);
  auto pdf = with_path(material_read_pdf, "material_read_pdf", pdf_pipe);
  done = true;
  // The thread is stopped and joined before the assertions. A failing one returns from the
  // function, and destroying a thread that can still be joined ends the whole program.
  writer.join();
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "Only individual files can be read.");
  ASSERT_FALSE(pdf.ok());
  EXPECT_EQ(pdf.error(), "Only individual files can be read.");
}

// A file's reported size can be wrong: /proc/self/pagemap reports 0 and holds
// gigabytes. The import counts what it copies and stops at the limit.
TEST_F(Materials, ImportStopsAtTheLimitWhateverTheReportedSize) {
  // The size check made beforehand passes, since the reported size is 0. Only the count kept
  // during copying can refuse this file.
  auto r = import("/proc/self/pagemap");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "That file is larger than 512 MB.");
  // The copy had begun when the limit was reached, so this shows that the partial file is removed
  // again.
  EXPECT_TRUE(folder_names(data.paths().materials_dir).empty());
}

TEST_F(Materials, ReadPdfAnswersRawBytes) {
  // The length is given because the bytes include a zero, at which a plain string literal would
  // end. It proves that the answer is not cut there.
  std::string pdf = std::string("%PDF-1.7\n") + std::string("\0\x01\x02", 3);
  auto r = with_path(material_read_pdf, "material_read_pdf", stored("doc.pdf", pdf));
  ASSERT_TRUE(r.ok()) << r.error();
  // A raw answer carries the file's bytes as they are instead of JSON text, so the body can be
  // compared directly.
  EXPECT_TRUE(r.value().raw);
  EXPECT_EQ(r.value().body, pdf);
  // The extension alone is not enough: the content has to be that of a PDF as well.
  auto not_pdf = with_path(material_read_pdf, "material_read_pdf", stored("fake.pdf", "hello"));
  ASSERT_FALSE(not_pdf.ok());
  EXPECT_EQ(not_pdf.error(), "That file is not a PDF.");
  fs::path outside = data.root() / "outside.pdf";
  // Real PDF content, so that its place outside the library is the only reason left to refuse it.
  write_file(outside, pdf);
  auto out = with_path(material_read_pdf, "material_read_pdf", outside);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error(), "That file is outside the Quillbee library.");
}

TEST_F(Materials, DeleteFile) {
  fs::path inside = stored("old.txt", "x");
  EXPECT_EQ(with_path(material_delete_file, "material_delete_file", inside).value().body, "null");
  EXPECT_FALSE(fs::exists(inside));
  // Already gone counts as done, wherever it was.
  EXPECT_TRUE(with_path(material_delete_file, "material_delete_file", "/nowhere/at/all.txt").ok());
  fs::path outside = data.root() / "keep.txt";
  write_file(outside, "x");
  auto r = with_path(material_delete_file, "material_delete_file", outside);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "That file is outside the Quillbee library.");
  // The refusal must come before anything is removed, so the file is still there.
  EXPECT_TRUE(fs::exists(outside));
  fs::create_directories(data.paths().materials_dir / "sub");
  // Deleting is for single files. A folder inside the library passes the check of its place and
  // then fails with the system's own message.
  r = with_path(material_delete_file, "material_delete_file", data.paths().materials_dir / "sub");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Is a directory");
}

TEST(OpenUrl, OnlyWebLinksReachTheOpener) {
  DataFolder data;
  ScopedFakeOpener opener;
  // Blanks and line breaks around the address are trimmed and the scheme is accepted in any
  // capitals, but the address itself reaches the opener as it was typed.
  auto ok = data.call(open_url, "open_url", R"({"url": "  HTTPS://Example.com/Path?q=1 \n"})");
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok.value().body, "null");
  ASSERT_EQ(opener.fake().calls.size(), 1u);
  EXPECT_EQ(opener.fake().calls[0].what, "link");
  EXPECT_EQ(opener.fake().calls[0].target, "HTTPS://Example.com/Path?q=1");
  EXPECT_TRUE(data.call(open_url, "open_url", R"({"url": "http://127.0.0.1:5/"})").ok());
  // Includes two close calls: https with a single slash, and httpx, which merely begins like an
  // accepted scheme.
  for (const char* url : {"mailto:someone@example.com", "file:///etc/passwd", "javascript:alert(1)",
                          "ftp://example.com", "", "https:/x", " httpx://y"}) {
    auto r = data.call(open_url, "open_url", Json{{"url", url}}.dump());
    ASSERT_FALSE(r.ok()) << url;
    EXPECT_EQ(r.error(), "Only web links (http/https) can be opened.") << url;
  }
  // Still the two calls from the accepted links, so none of the refused ones got as far as the
  // opener.
  EXPECT_EQ(opener.fake().calls.size(), 2u);
}

TEST(OpenPath, OpensOrRevealsInsideTheDataFolderOnly) {
  DataFolder data;
  ScopedFakeOpener opener;
  fs::path backup = data.paths().backups_dir / "quillbee-20260314-091502-026-manual.sqlite3";
  write_file(backup, "b");
  auto r = data.call(open_path, "open_path", Json{{"path", backup}, {"reveal", true}}.dump());
  ASSERT_TRUE(r.ok()) << r.error();
  // The path goes through the backups folder and back up to Materials. The opener must get the
  // resolved path, as the last check on its calls shows.
  fs::path dotted = data.paths().backups_dir / ".." / "Materials";
  r = data.call(open_path, "open_path", Json{{"path", dotted}, {"reveal", false}}.dump());
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(opener.fake().calls.size(), 2u);
  EXPECT_EQ(opener.fake().calls[0].what, "reveal");
  EXPECT_EQ(opener.fake().calls[0].target, backup.string());
  EXPECT_EQ(opener.fake().calls[1].what, "file");
  EXPECT_EQ(opener.fake().calls[1].target, data.paths().materials_dir.string());

  fs::path outside = data.root() / "elsewhere.txt";
  write_file(outside, "x");
  // A link inside the data folder to a file outside it is refused like the file itself.
  fs::create_symlink(outside, data.paths().data_dir / "sneaky");
  for (const fs::path& p : {outside, data.paths().data_dir / "sneaky", fs::path("/etc")}) {
    auto refused = data.call(open_path, "open_path", Json{{"path", p}, {"reveal", true}}.dump());
    ASSERT_FALSE(refused.ok()) << p;
    EXPECT_EQ(refused.error(), "That file is outside the Quillbee library.");
  }
  // Leaving out `reveal` is an error and not a silent default, even for a path that would be
  // allowed.
  auto missing = data.call(open_path, "open_path", Json{{"path", backup}}.dump());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "invalid args `reveal` for command `open_path`: command open_path missing required key "
            "reveal");
  // Neither the refused paths nor the incomplete request added a call to the two made at the
  // start.
  EXPECT_EQ(opener.fake().calls.size(), 2u);

  // With no reason given by the opener, the command falls back on a general sentence.
  opener.fake().fail_all = true;
  auto failed = data.call(open_path, "open_path", Json{{"path", backup}, {"reveal", false}}.dump());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "The system could not open that file.");

  // A desktop without an app for the item says so.
  for (bool reveal : {false, true}) {
    const std::string sentence =
        reveal ? "No app is set up to show files and folders on this computer."
               : "No app is set up to open this kind of file on this computer.";
    // When the opener does give a reason, that sentence reaches the student word for word, for
    // opening and for revealing alike.
    opener.fake().failure = sentence;
    auto none = data.call(open_path, "open_path", Json{{"path", backup}, {"reveal", reveal}}.dump());
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), sentence);
  }
}

}  // namespace
}  // namespace quillbee::commands
