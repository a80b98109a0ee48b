// libcurl, loaded on first use rather than linked. Linked, it was loaded at every start together
// with the dozen libraries it brings (two TLS stacks, LDAP, SSH, RTMP, SASL): about 11 ms before
// main() on each launch, before the window could even begin, while only the requests of the Google
// Calendar mirror, the music account and the study assistant use it, and none of them at start.
#pragma once
#include <curl/curl.h>

#include <optional>
#include <string>

namespace quillbee::net {

/** The functions this program calls, with the header's own types. */
struct CurlLibrary {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_free) free;
};

/**
 * Loads the library from `file` (a name the dynamic loader looks up, or a path) and initialises it
 * for the process; nothing, with `error` set, when it cannot be loaded or lacks a function.
 */
std::optional<CurlLibrary> load_curl_library(const char* file, std::string& error);

/**
 * Debian's libcurl4, loaded and globally initialised once (the first call does both, whichever thread
 * makes it), or null when it cannot be loaded; `error` then says why, for the request that fails.
 */
const CurlLibrary* curl_library(std::string* error = nullptr);

}  // namespace quillbee::net
