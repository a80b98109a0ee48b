#include "shell/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

// The hosted backend's address is a build setting; without one, the page may reach no backend.
#ifndef QUILLBEE_BACKEND_ORIGIN
#define QUILLBEE_BACKEND_ORIGIN ""
#endif

// The page may be built (VITE_QUILLBEE_GOOGLE_API_BASE) to reach Google Calendar at another address.
#ifndef QUILLBEE_GOOGLE_API_BASE
#define QUILLBEE_GOOGLE_API_BASE ""
#endif

namespace quillbee::shell {

namespace {

// Spotify serves cover art from hosts under these two domains.
constexpr std::array<std::string_view, 2> kSpotifyImageHosts = {"https://*.scdn.co", "https://*.spotifycdn.com"};
constexpr std::string_view kSpotifyApi = "https://api.spotify.com";
constexpr std::string_view kGoogleApis = "https://www.googleapis.com";

std::string scheme_source(std::string_view scheme) { return std::string(scheme) + ":"; }

// A source with a separator in it would end the directive and start another: such a value is a
// broken setting and is left out rather than let it widen the policy.
bool usable_source(std::string_view source) {
  return !source.empty() && source.find_first_of(" \t\r\n\f;,") == std::string_view::npos;
}

// Answers whether it added any source.
bool append_sources(std::string& out, const std::vector<std::string>& sources) {
  bool added = false;
  for (const auto& source : sources) {
    if (!usable_source(source)) continue;
    out += ' ';
    out += source;
    added = true;
  }
  return added;
}

// A backend address for this run (QUILLBEE_BACKEND_ORIGIN), so a developer or a test can point the
// program at a local stand-in of the backend: https anywhere, plain http only on the loopback.
bool usable_backend_origin(std::string_view origin) {
  if (origin.starts_with("https://")) return origin.size() > 8;
  for (const std::string_view loopback : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
    if (origin.starts_with(loopback) && origin.size() > loopback.size()) return true;
  }
  return false;
}

std::string backend_origin() {
  if (const char* v = std::getenv("QUILLBEE_BACKEND_ORIGIN"); v != nullptr && usable_backend_origin(v)) return v;
  return QUILLBEE_BACKEND_ORIGIN;
}

// Scheme, host and port of an address, without its path; empty when it names no scheme.
std::string origin_of(std::string_view address) {
  const auto host = address.find("://");
  if (host == std::string_view::npos) return "";
  return std::string(address.substr(0, address.find_first_of("/?#", host + 3)));
}

// Where the page reaches Google Calendar when a developer or a test points it at a stand-in
// (QUILLBEE_GOOGLE_API_BASE for this run, else the build's): only that origin is added to the
// policy, under the backend's rule (https anywhere, plain http only on the loopback). Without a
// setting the page reaches Google's own address alone.
std::string google_api_origin() {
  if (const char* v = std::getenv("QUILLBEE_GOOGLE_API_BASE"); v != nullptr) {
    if (const std::string origin = origin_of(v); usable_backend_origin(origin)) return origin;
  }
  const std::string built = origin_of(QUILLBEE_GOOGLE_API_BASE);
  return usable_backend_origin(built) ? built : "";
}

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

const EmbeddedAsset* find_asset(std::string_view path) {
  const auto assets = embedded_assets();
  const auto it = std::lower_bound(assets.begin(), assets.end(), path,
                                   [](const EmbeddedAsset& asset, std::string_view key) { return asset.path < key; });
  if (it == assets.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::string> decompress_asset(const EmbeddedAsset& asset) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;

  std::string body;
  std::size_t available_in = asset.size;
  const std::uint8_t* next_in = asset.data;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  for (;;) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is not what the generator wrote.
        if (available_in != 0) return std::nullopt;
        return body;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream is cut short
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

PolicySources default_policy_sources() {
  return PolicySources{
      .preview = {scheme_source(kPreviewScheme)},
      .command = {scheme_source(kCommandScheme)},
      .backend = backend_origin(),
      .google = google_api_origin(),
  };
}

std::string content_security_policy() { return content_security_policy(default_policy_sources()); }

std::string content_security_policy(const PolicySources& sources) {
  std::string policy = "default-src 'self'; script-src 'self'";
  for (const auto hash : script_hashes()) {
    policy += ' ';
    policy += hash;
  }

  policy += "; img-src 'self'";
  append_sources(policy, sources.preview);
  policy += " data: blob:";
  for (const auto host : kSpotifyImageHosts) {
    policy += ' ';
    policy += host;
  }

  policy += "; frame-src";
  if (!append_sources(policy, sources.preview)) policy += " 'none'";

  policy += "; object-src 'none'; style-src 'self' 'unsafe-inline'; font-src 'self' data:";
  // The page submits no form anywhere, sets no base address and is never framed.
  policy += "; form-action 'none'; base-uri 'none'; frame-ancestors 'none'";

  policy += "; connect-src 'self'";
  append_sources(policy, sources.command);
  append_sources(policy, {sources.backend});
  policy += ' ';
  policy += kSpotifyApi;
  policy += ' ';
  policy += kGoogleApis;
  if (sources.google != kGoogleApis) append_sources(policy, {sources.google});
  return policy;
}

}  // namespace quillbee::shell
