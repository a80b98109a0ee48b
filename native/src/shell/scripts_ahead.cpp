#include "shell/scripts_ahead.h"

#include <mutex>
#include <set>
#include <unordered_map>

#include "shell/assets.h"

namespace quillbee::shell {
namespace {

struct Unpacked {
  std::mutex lock;
  std::unordered_map<std::string, std::string> bodies;
  // Paths already asked for: their copies would never be taken, so none is kept.
  std::set<std::string, std::less<>> asked;
};

Unpacked& unpacked() {
  static Unpacked state;
  return state;
}

bool is_script(std::string_view path) {
  return path.starts_with("/assets/") && path.ends_with(".js");
}

void unpack_all(const std::stop_token& stop) {
  for (const EmbeddedAsset& asset : embedded_assets()) {
    if (stop.stop_requested()) return;
    if (!is_script(asset.path)) continue;
    {
      std::lock_guard guard(unpacked().lock);
      if (unpacked().asked.contains(asset.path)) continue;
    }
    auto body = decompress_asset(asset);
    if (!body) continue;  // the request reports it, as without this
    std::lock_guard guard(unpacked().lock);
    if (!unpacked().asked.contains(asset.path))
      unpacked().bodies.emplace(std::string(asset.path), std::move(*body));
  }
}

}  // namespace

ScriptsAhead::ScriptsAhead() : worker_([](std::stop_token stop) { unpack_all(stop); }) {}

ScriptsAhead::~ScriptsAhead() = default;  // std::jthread asks its thread to stop and waits

std::optional<std::string> take_unpacked_script(std::string_view path) {
  if (!is_script(path)) return std::nullopt;
  std::lock_guard guard(unpacked().lock);
  unpacked().asked.emplace(path);
  auto it = unpacked().bodies.find(std::string(path));
  if (it == unpacked().bodies.end()) return std::nullopt;
  std::string body = std::move(it->second);
  unpacked().bodies.erase(it);
  return body;
}

}  // namespace quillbee::shell
