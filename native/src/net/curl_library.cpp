#include "net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace quillbee::net {
namespace {

// The runtime name of the library the build's headers belong to (Debian's libcurl4).
constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
  CurlLibrary library{};
  bool ok = false;
  std::string error;
};

template <typename Function>
bool resolve(void* handle, const char* name, Function& out, std::string& error) {
  out = reinterpret_cast<Function>(dlsym(handle, name));
  if (!out && error.empty()) error = std::string("libcurl has no ") + name;
  return out != nullptr;
}

Loaded load() {
  Loaded loaded;
  // Never unloaded: the handles it gives out live as long as the clients that hold them.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    loaded.error = std::string("Could not load ") + kLibraryName + (why ? std::string(": ") + why : "");
    return loaded;
  }
  CurlLibrary& l = loaded.library;
  decltype(&::curl_global_init) global_init = nullptr;
  bool ok = resolve(handle, "curl_global_init", global_init, loaded.error);
  ok &= resolve(handle, "curl_easy_init", l.easy_init, loaded.error);
  ok &= resolve(handle, "curl_easy_cleanup", l.easy_cleanup, loaded.error);
  ok &= resolve(handle, "curl_easy_reset", l.easy_reset, loaded.error);
  ok &= resolve(handle, "curl_easy_setopt", l.easy_setopt, loaded.error);
  ok &= resolve(handle, "curl_easy_perform", l.easy_perform, loaded.error);
  ok &= resolve(handle, "curl_easy_getinfo", l.easy_getinfo, loaded.error);
  ok &= resolve(handle, "curl_easy_strerror", l.easy_strerror, loaded.error);
  ok &= resolve(handle, "curl_slist_append", l.slist_append, loaded.error);
  ok &= resolve(handle, "curl_slist_free_all", l.slist_free_all, loaded.error);
  ok &= resolve(handle, "curl_url", l.url, loaded.error);
  ok &= resolve(handle, "curl_url_set", l.url_set, loaded.error);
  ok &= resolve(handle, "curl_url_get", l.url_get, loaded.error);
  ok &= resolve(handle, "curl_url_cleanup", l.url_cleanup, loaded.error);
  ok &= resolve(handle, "curl_free", l.free, loaded.error);
  if (!ok) return loaded;
  // Before any other call, and once for the process.
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    loaded.error = "libcurl could not be initialised";
    return loaded;
  }
  loaded.ok = true;
  return loaded;
}

}  // namespace

const CurlLibrary* curl_library(std::string* error) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = load(); });
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.library : nullptr;
}

}  // namespace quillbee::net
