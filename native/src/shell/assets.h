#pragma once

// The built web interface, carried inside the program: a read-only table of brotli-compressed files
// sorted by path, the hashes of its scripts, and the content security policy sent with its pages.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillbee::shell {

/** Scheme of the window's pages ("quillbee://localhost/app.html"). */
inline constexpr std::string_view kAssetScheme = "quillbee";
/** Scheme of the window's command channel ("ipc://localhost/<command>"). */
inline constexpr std::string_view kCommandScheme = "ipc";
/** Scheme through which the window shows stored materials. */
inline constexpr std::string_view kPreviewScheme = "quillbee-file";

struct EmbeddedAsset {
  std::string_view path;  // absolute from the site root: "/app.html", "/assets/…"
  std::string_view mime;  // the Content-Type to serve it with
  const unsigned char* data;  // brotli-compressed body
  std::size_t size;
};

/** Every embedded file, sorted by path (byte order), each path once. */
std::span<const EmbeddedAsset> embedded_assets();

/** The file at exactly this path, or null. */
const EmbeddedAsset* find_asset(std::string_view path);

/** The file's body; nothing when its bytes are not one complete brotli stream. */
std::optional<std::string> decompress_asset(const EmbeddedAsset& asset);

/** "'sha256-…'" of every embedded script, in the table's order. */
std::span<const std::string_view> script_hashes();

/**
 * Where the page may load from beyond its own origin. The defaults are the window's schemes and the
 * hosted services the interface calls; the headless shell passes its own preview and channel forms.
 */
struct PolicySources {
  std::vector<std::string> preview;  // stored materials, in images and frames
  std::vector<std::string> command;  // the command channel, in fetches
  std::string backend;               // the hosted backend project's https origin; empty: none
  std::string google;                // where the page reaches Google Calendar instead; empty: Google only
};

PolicySources default_policy_sources();

/** The policy for every HTML page: script-src is 'self' plus script_hashes(). */
std::string content_security_policy();
std::string content_security_policy(const PolicySources& sources);

}  // namespace quillbee::shell
