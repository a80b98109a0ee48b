#include "platform/opener.h"

#include <gio/gio.h>

#include "lib/utf8.h"
#include "platform/env.h"

namespace quillbee::platform {
namespace {

// A D-Bus call to a file manager that has to start first may take a moment;
// past this the folder is opened instead.
constexpr int kRevealTimeoutMs = 5000;

std::string take_error(GError* error, const char* fallback) {
  std::string text = error && error->message ? error->message : fallback;
  if (error) g_error_free(error);
  return text;
}

Status launch_uri(const char* uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri, nullptr, &error)) return {};
  return fail(take_error(error, "The link could not be opened."));
}

Result<std::string> file_uri(const std::filesystem::path& path) {
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) return fail(take_error(error, "Not an absolute path."));
  std::string out = uri;
  g_free(uri);
  return out;
}

class DesktopOpener final : public Opener {
 public:
  Status open_link(const std::string& url) override { return launch_uri(url.c_str()); }

  Status open_file(const std::filesystem::path& path) override {
    auto uri = file_uri(path);
    if (!uri) return uri.failure();
    return launch_uri(uri->c_str());
  }

  Status reveal_file(const std::filesystem::path& path) override {
    if (show_items_on_bus("", path)) return {};
    std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : path;
    return open_file(folder);
  }
};

}  // namespace

Status show_items_on_bus(const std::string& bus_address, const std::filesystem::path& path) {
  auto uri = file_uri(path);
  if (!uri) return uri.failure();
  GError* error = nullptr;
  GDBusConnection* bus =
      bus_address.empty()
          ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)
          : g_dbus_connection_new_for_address_sync(
                bus_address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
  if (!bus) return fail(take_error(error, "No session bus."));
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&items, "s", uri->c_str());
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kRevealTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (!reply) return fail(take_error(error, "The file manager did not answer."));
  g_variant_unref(reply);
  return {};
}

std::shared_ptr<Opener> system_opener() {
  static auto opener = std::make_shared<DesktopOpener>();
  return opener;
}

Opener& opener() {
  auto& installed = env().opener;
  return installed ? *installed : *system_opener();
}

Status open_external_url(const std::string& text) {
  std::string valid = is_valid_utf8(text) ? text : utf8_lossy(text);
  std::string trimmed(trim_unicode_whitespace(valid));
  std::string lower = trimmed.substr(0, 8);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return fail(kOnlyWebLinks);
  return opener().open_link(trimmed);
}

}  // namespace quillbee::platform
