// GLib's digest and base64 (a library the program links anyway) and the kernel's random source:
// OpenSSL's libcrypto, four megabytes loaded at every start for these three jobs, is not needed.
#include "net/crypto.h"

#include <glib.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace quillbee::net {

std::string sha256(std::string_view data) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(data.data()),
                    static_cast<gssize>(data.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string base64(std::string_view data) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(data.data()), data.size());
  std::string out(encoded ? encoded : "");
  g_free(encoded);
  return out;
}

std::string base64url(std::string_view data) {
  std::string s = base64(data);
  while (!s.empty() && s.back() == '=') s.pop_back();
  for (char& c : s) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return s;
}

Result<std::string> random_bytes(size_t n) {
  std::string out(n, '\0');
  // getrandom waits only until the kernel's pool is first seeded; a long request may come back
  // in parts, and a signal may cut one short.
  for (size_t done = 0; done < n;) {
    const ssize_t got = ::getrandom(out.data() + done, n - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return fail(std::string("The system’s random source failed: ") + std::strerror(errno));
    done += static_cast<size_t>(got);
  }
  return out;
}

Result<std::string> random_urlsafe(size_t n) {
  auto bytes = random_bytes(n);
  if (!bytes) return bytes.failure();
  return base64url(*bytes);
}

}  // namespace quillbee::net
