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

// GIO answers a target that no installed app handles, link scheme and file
// type alike, with "not supported".
Status launch_uri(const char* uri, OpenTarget target) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri, nullptr, &error)) return {};
  const bool no_handler = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED);
  return fail(launch_failure_text(target, no_handler, take_error(error, "unknown error")));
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
  Status open_link(const std::string& url) override {
    return launch_uri(url.c_str(), OpenTarget::link);
  }

  Status open_file(const std::filesystem::path& path) override {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return open_folder(path);
    return launch_file(path, OpenTarget::file);
  }

  Status reveal_file(const std::filesystem::path& path) override {
    if (show_items_on_bus("", path)) return {};
    std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : path;
    return launch_file(folder, OpenTarget::reveal);
  }

 private:
  // A folder is the file manager's, not a document's app: the running file
  // manager is asked first over D-Bus, then whatever the desktop set up for
  // folders. Without either the sentence says that folders cannot be shown,
  // not that the folder is an unknown kind of file.
  static Status open_folder(const std::filesystem::path& path) {
    if (show_folders_on_bus("", path)) return {};
    return launch_file(path, OpenTarget::reveal);
  }

  static Status launch_file(const std::filesystem::path& path, OpenTarget target) {
    auto uri = file_uri(path);
    if (!uri) return uri.failure();
    return launch_uri(uri->c_str(), target);
  }
};

}  // namespace

namespace {

// One call of the file manager's D-Bus interface with a single item.
Status call_file_manager(const std::string& bus_address, const char* method,
                         const std::filesystem::path& path) {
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
      "org.freedesktop.FileManager1", method, g_variant_new("(ass)", &items, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kRevealTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (!reply) return fail(take_error(error, "The file manager did not answer."));
  g_variant_unref(reply);
  return {};
}

}  // namespace

Status show_items_on_bus(const std::string& bus_address, const std::filesystem::path& path) {
  return call_file_manager(bus_address, "ShowItems", path);
}

Status show_folders_on_bus(const std::string& bus_address, const std::filesystem::path& path) {
  return call_file_manager(bus_address, "ShowFolders", path);
}

std::string launch_failure_text(OpenTarget target, bool no_handler, const std::string& system_text) {
  switch (target) {
    case OpenTarget::link:
      return no_handler ? kNoAppForLinks : "Could not open the link: " + system_text;
    case OpenTarget::file:
      return no_handler ? kNoAppForFiles : "Could not open the file: " + system_text;
    case OpenTarget::reveal:
      return no_handler ? kNoAppToShowFiles : "Could not show the file: " + system_text;
  }
  return system_text;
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
