/*
 * Loads libcurl at run time and gives out its functions as a table of pointers. load_curl_library
 * opens the library, resolves each function and initialises libcurl before returning the table.
 * curl_library does this once per process and shares the one result, be it a table or an error
 * text.
 */
#include "net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace quillbee::net {
namespace {

// The runtime name of the library the build's headers belong to (Debian's libcurl4).
constexpr const char* kLibraryName = "libcurl.so.4";

// Keeps only the first missing name in error, so error has to be empty on entry for that name to
// be reported.
template <typename Function>
bool resolve(void* handle, const char* name, Function& out, std::string& error) {
  out = reinterpret_cast<Function>(dlsym(handle, name));
  if (!out && error.empty()) error = std::string("libcurl has no ") + name;
  return out != nullptr;
}

}  // namespace

std::optional<CurlLibrary> load_curl_library(const char* file, std::string& error) {
  // Never unloaded: the handles it gives out live as long as the clients that hold them.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when called, so the text is fetched once and kept.
    const char* why = dlerror();
    error = std::string("Could not load ") + file + (why ? std::string(": ") + why : "");
    return std::nullopt;
  }
  CurlLibrary l{};
  // decltype takes the type from the header without using the function, so this needs no link to
  // libcurl.
  decltype(&::curl_global_init) global_init = nullptr;
  bool ok = resolve(handle, "curl_global_init", global_init, error);
  ok &= resolve(handle, "curl_easy_init", l.easy_init, error);
  ok &= resolve(handle, "curl_easy_cleanup", l.easy_cleanup, error);
  ok &= resolve(handle, "curl_easy_reset", l.easy_reset, error);
  ok &= resolve(handle, "curl_easy_setopt", l.easy_setopt, error);
  ok &= resolve(handle, "curl_easy_perform", l.easy_perform, error);
  ok &= resolve(handle, "curl_easy_getinfo", l.easy_getinfo, error);
  ok &= resolve(handle, "curl_easy_strerror", l.easy_strerror, error);
  ok &= resolve(handle, "curl_slist_append", l.slist_append, error);
  ok &= resolve(handle, "curl_slist_free_all", l.slist_free_all, error);
  ok &= resolve(handle, "curl_url", l.url, error);
  ok &= resolve(handle, "curl_url_set", l.url_set, error);
  ok &= resolve(handle, "curl_url_get", l.url_get, error);
  ok &= resolve(handle, "curl_url_cleanup", l.url_cleanup, error);
  ok &= resolve(handle, "curl_free", l.free, error);
  // A table with even one null pointer is not handed out, so callers need not test single
  // functions.
  if (!ok) return std::nullopt;
  // Before any other call; a second initialisation in one process only counts up.
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    error = "libcurl could not be initialised";
    return std::nullopt;
  }
  return l;
}

const CurlLibrary* curl_library(std::string* error) {
  static std::once_flag once;
  static std::optional<CurlLibrary> loaded;
  static std::string why;
  // A failure is remembered too: later calls return the same text without trying again. Threads
  // arriving meanwhile wait here, and afterwards loaded and why are only read, so they need no
  // lock.
  std::call_once(once, [] { loaded = load_curl_library(kLibraryName, why); });
  if (!loaded && error) *error = why;
  // Points into the static table, which the caller must not free.
  return loaded ? &*loaded : nullptr;
}

}  // namespace quillbee::net
