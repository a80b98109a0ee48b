#include "oauth/browser.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>

#include "lib/utf8.h"

namespace quillbee::oauth {

Status open_in_browser(const std::string& url) {
  std::string trimmed(trim_unicode_whitespace(utf8_lossy(url)));
  std::string lower = trimmed;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return fail(kOnlyWebLinks);
  // GIO hands the link to the desktop's default handler and returns at once;
  // xdg-open may instead wait until the browser exits.
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(trimmed.c_str(), nullptr, &error)) {
    std::string text = error ? error->message : "The browser could not be opened.";
    if (error) g_error_free(error);
    return fail(text);
  }
  return {};
}

}  // namespace quillbee::oauth
