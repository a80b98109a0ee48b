#include "materials/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "lib/utf8.h"
#include "materials/library.h"
#include "materials/naming.h"
#include "platform/durable_write.h"
#include "platform/private_files.h"

namespace quillbee::materials {
namespace {

std::string system_error(int err) { return std::system_category().message(err); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

bool path_taken(const std::filesystem::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// "{stamp}-{name}", then "{stamp}-{stem} (n).{ext}" for the n-th clash.
std::string candidate_name(const std::string& stamp, const std::string& name, int n) {
  if (n == 1) return stamp + "-" + name;
  auto ext = file_extension(name);
  std::string stem = ext ? name.substr(0, name.size() - ext->size() - 1) : name;
  std::string counted = stem + " (" + std::to_string(n) + ")";
  return stamp + "-" + (ext ? counted + "." + *ext : counted);
}

// Opens a file for reading only when it is a regular file: opening a pipe
// waits for a writer, and reading a device may never end. The open itself
// does not wait (O_NONBLOCK), and reads block as usual afterwards.
Result<int> open_regular_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(system_error(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // A folder keeps the system's own words, as reading it would give them.
    return fail(S_ISDIR(st.st_mode) ? system_error(EISDIR) : kNotARegularFile);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Stands for "more bytes than allowed" among copy_contents' errno values.
constexpr int kTooManyBytes = -1;

// Copies the whole file, at most `max_bytes` of it; an error gives errno, or
// kTooManyBytes when the source holds more.
int copy_contents(int in, int out, std::uint64_t max_bytes) {
  std::vector<char> buffer(1 << 20);
  std::uint64_t copied = 0;
  for (;;) {
    ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    copied += static_cast<std::uint64_t>(got);
    if (copied > max_bytes) return kTooManyBytes;
    const char* p = buffer.data();
    while (got > 0) {
      ssize_t put = ::write(out, p, static_cast<size_t>(got));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (put == 0) return EIO;
      p += put;
      got -= put;
    }
  }
}

// Moves from to to unless something already stands at to (EEXIST then).
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // File systems without the flag: a hard link is just as exclusive.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

Result<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes,
                                    const char* too_large) {
  auto opened = open_regular_file(path);
  if (!opened) return opened.failure();
  Fd fd(*opened);
  // Read straight into a buffer of the file's size: a whole database (the sync snapshot) grown
  // and copied chunk by chunk would pass through several times its size in memory. A file that
  // has no size or grows meanwhile is appended to in chunks after that.
  struct stat st {};
  std::string out;
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) {
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return fail(too_large);
    out.resize(static_cast<size_t>(st.st_size));
  }
  size_t filled = 0;
  char buffer[1 << 16];
  for (;;) {
    const bool into_out = filled < out.size();
    char* target = into_out ? out.data() + filled : buffer;
    const size_t room = into_out ? out.size() - filled : sizeof buffer;
    ssize_t got = ::read(fd.get(), target, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(system_error(errno));
    }
    if (got == 0) {
      out.resize(filled);
      return out;
    }
    if (!into_out) out.append(buffer, static_cast<size_t>(got));
    filled += static_cast<size_t>(got);
    if (filled > max_bytes) return fail(too_large);
  }
}

Result<std::string> read_file_head(const std::filesystem::path& path, std::size_t count) {
  auto opened = open_regular_file(path);
  if (!opened) return opened.failure();
  Fd fd(*opened);
  std::string out(count, '\0');
  size_t filled = 0;
  while (filled < count) {
    ssize_t got = ::read(fd.get(), out.data() + filled, count - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(system_error(errno));
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  out.resize(filled);
  return out;
}

OrderedJson to_json(const ImportedMaterial& m) {
  OrderedJson j;
  j["storedPath"] = m.stored_path;
  j["originalName"] = m.original_name;
  j["sizeBytes"] = m.size_bytes;
  j["kind"] = m.kind;
  return j;
}

Result<ImportedMaterial> import_material(const std::filesystem::path& materials_dir,
                                         const std::filesystem::path& src, SystemTime now) {
  struct stat st;
  if (::stat(src.c_str(), &st) != 0) return fail("That file could not be found.");
  if (!S_ISREG(st.st_mode)) return fail("Only individual files can be added.");
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > kMaxImportBytes) return fail(kLargerThanImportLimit);

  auto source_name = last_component(src.native());
  bool named = source_name && is_valid_utf8(*source_name);
  ImportedMaterial out;
  out.original_name = named ? *source_name : "file";
  out.kind = named ? material_kind(file_extension(*source_name)) : "other";
  out.size_bytes = size;

  const std::string stamp = local_stamp(now, "%Y%m%d-%H%M%S-%3f");
  std::string name = sanitize_file_name(out.original_name);
  // A stored name never ends as the copies in progress do, since the start-up
  // sweep removes every such file it finds: "notes.importing" is kept as
  // "notes_importing".
  if (auto ext = file_extension(name); ext && *ext == kImportingExtension)
    name[name.size() - ext->size() - 1] = '_';

  // The file opened is checked again: the name may stand for something else by now.
  auto opened = open_regular_file(src);
  if (!opened && opened.error() == kNotARegularFile) return fail("Only individual files can be added.");
  if (!opened) return fail("Could not copy the file: " + opened.error());
  Fd in(*opened);

  // Reserve a temporary name exclusively, so two imports at once never share it.
  int n = 1;
  std::filesystem::path stored, temp;
  int out_fd = -1;
  for (;; ++n) {
    stored = materials_dir / candidate_name(stamp, name, n);
    if (path_taken(stored)) continue;
    temp = with_extension(stored, kImportingExtension);
    out_fd = platform::create_file(temp, O_WRONLY | O_EXCL | O_CLOEXEC,
                                   platform::FileAccess::OwnerOnly);
    if (out_fd >= 0) break;
    if (errno != EEXIST) return fail("Could not copy the file: " + system_error(errno));
  }
  Fd out_file(out_fd);
  int err = copy_contents(in.get(), out_file.get(), kMaxImportBytes);
  // The content reaches the device before the copy gets its name: after a
  // power cut a stored name (whose row the page commits at once) must never
  // stand for an empty or partial file.
  if (err == 0) err = platform::flush_open_file(out_file.get(), temp);
  if (err == 0 && ::close(out_file.release()) != 0) err = errno;
  if (err == kTooManyBytes) {
    ::unlink(temp.c_str());
    return fail(kLargerThanImportLimit);
  }
  if (err != 0) {
    ::unlink(temp.c_str());
    return fail("Could not copy the file: " + system_error(err));
  }

  for (;;) {
    err = rename_no_replace(temp, stored);
    if (err != EEXIST) break;
    do stored = materials_dir / candidate_name(stamp, name, ++n);
    while (path_taken(stored));
  }
  if (err != 0) {
    ::unlink(temp.c_str());
    return fail(system_error(err));
  }
  // And the name reaches the device before the page is told of it.
  if (auto named = platform::flush_folder(materials_dir); !named) {
    ::unlink(stored.c_str());
    return fail("Could not copy the file: " + named.error());
  }
  out.stored_path = path_text(stored);
  return out;
}

Result<std::string> read_material_text(const std::filesystem::path& materials_dir,
                                       const std::filesystem::path& path,
                                       const std::optional<std::string>& recorded_kind) {
  QB_TRY(ensure_in_library(materials_dir, path));
  std::string kind = material_kind_of(path);
  if (kind == "other" && recorded_kind) kind = *recorded_kind;
  if (kind != "text") return fail("Only plain-text files can be read directly.");
  auto text = read_whole_file(path, kMaxImportBytes);
  if (!text) return text.failure();
  if (!is_valid_utf8(*text)) return fail("stream did not contain valid UTF-8");
  const char* p = text->data();
  const char* end = p + text->size();
  for (size_t chars = 0; p < end && chars < kMaxTextChars; ++chars) {
    auto lead = static_cast<unsigned char>(*p);
    p += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  text->resize(static_cast<size_t>(p - text->data()));
  return std::move(text).value();
}

Status delete_material_file(const std::filesystem::path& materials_dir,
                            const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  QB_TRY(ensure_in_library(materials_dir, path));
  if (::unlink(path.c_str()) != 0) return fail(system_error(errno));
  return {};
}

}  // namespace quillbee::materials
