// The program loads libcurl at its first request: a library that cannot be loaded, or is not
// libcurl, is an error the request reports, never a crash.
#include "net/curl_library.h"

#include <gtest/gtest.h>

namespace quillbee::net {
namespace {

TEST(CurlLibrary, WhatCannotBeLoadedIsAnError) {
  struct Case {
    const char* file;
    const char* error_start;
  };
  const Case cases[] = {
      {"libquillbee-no-such-curl.so.4", "Could not load libquillbee-no-such-curl.so.4: "},
      // A library that loads but is another one.
      {"libz.so.1", "libcurl has no curl_global_init"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(load_curl_library(c.file, error)) << c.file;
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << c.file << ": " << error;
  }
}

TEST(CurlLibrary, TheSystemLibraryLoadsOnceAndWorks) {
  const CurlLibrary* curl = curl_library();
  ASSERT_NE(curl, nullptr);
  EXPECT_EQ(curl_library(), curl);
  CURLU* url = curl->url();
  ASSERT_NE(url, nullptr);
  ASSERT_EQ(curl->url_set(url, CURLUPART_URL, "https://example.test/path", 0), CURLUE_OK);
  char* host = nullptr;
  ASSERT_EQ(curl->url_get(url, CURLUPART_HOST, &host, 0), CURLUE_OK);
  EXPECT_STREQ(host, "example.test");
  curl->free(host);
  curl->url_cleanup(url);
}

}  // namespace
}  // namespace quillbee::net
