/*
 * Gives a browser its way to the headless shell through a small redirecting page in a private
 * folder. The page is written under a temporary name and then renamed, so whoever opens the final
 * path finds either the previous page or the complete new one. Failures come back as an empty
 * optional without a reason.
 */
#include "shell/address_page.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/private_files.h"

namespace quillbee::shell {

std::optional<std::filesystem::path> runtime_folder(const char* xdg_runtime_dir) {
  if (!xdg_runtime_dir) return std::nullopt;
  std::string base = xdg_runtime_dir;
  if (base.find_first_not_of(" \t\n") == std::string::npos) return std::nullopt;
  auto folder = std::filesystem::path(base) / "quillbee";
  // A result that tests true means the folder could not be made private.
  if (platform::make_private_folder(folder)) return std::nullopt;
  return folder;
}

std::string address_page_html(const std::string& address) {
  // The address is the shell's own (digits, dots, a colon and a hex code): nothing in it needs escaping.
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"referrer\" content=\"no-referrer\">"
         "<meta http-equiv=\"refresh\" content=\"0;url=" + address + "\">"
         "<title>Quillbee</title></head>\n<body><p><a href=\"" + address +
         "\">Open Quillbee</a></p></body></html>\n";
}

std::optional<std::filesystem::path> write_address_page(const std::filesystem::path& folder,
                                                        int port, const std::string& address) {
  const auto page = folder / ("headless-" + std::to_string(port) + ".html");
  auto partial = page;
  partial += ".tmp-write";
  std::error_code ec;
  // A leftover from an interrupted write would make the O_EXCL creation below fail.
  std::filesystem::remove(partial, ec);
  int fd = platform::create_file(partial, O_WRONLY | O_EXCL | O_CLOEXEC, platform::FileAccess::OwnerOnly);
  if (fd < 0) return std::nullopt;
  const std::string html = address_page_html(address);
  // A short write counts as a failure, so a truncated page is not renamed into place.
  const bool written = ::write(fd, html.data(), html.size()) == static_cast<ssize_t>(html.size());
  ::close(fd);
  if (written) std::filesystem::rename(partial, page, ec);
  if (!written || ec) {
    std::filesystem::remove(partial, ec);
    return std::nullopt;
  }
  return page;
}

}  // namespace quillbee::shell
