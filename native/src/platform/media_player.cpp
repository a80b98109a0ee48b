/*
 * Controls a media player over D-Bus through the MPRIS interfaces and reports its state as plain
 * text lines. Each operation takes its own reference to a bus connection, makes blocking calls
 * limited by the configured timeout, and releases the reference. Failures from the bus become a
 * PlayerError, which tells a refusal of control from other errors. The only state that changes is
 * the private connection, kept under a mutex and used when a bus address is configured. Launching
 * works apart from the bus, by starting the first launcher found on disk.
 */
#include "platform/media_player.h"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "lib/utf8.h"
#include "platform/env.h"

extern char** environ;

namespace quillbee::platform {
namespace {

constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The report holds one field per line, so a line break inside a title would shift every field
// after it.
std::string one_line(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// Takes ownership of the error and frees it. The remote name is read before stripping, because
// GLib can carry that name as a prefix of the message, and the strip removes it.
PlayerError error_from(GError* error) {
  PlayerError e;
  std::string name;
  if (g_dbus_error_is_remote_error(error)) {
    gchar* remote = g_dbus_error_get_remote_error(error);
    if (remote) name = remote;
    g_free(remote);
    g_dbus_error_strip_remote_error(error);
  } else if (error->domain == G_DBUS_ERROR && error->code == G_DBUS_ERROR_ACCESS_DENIED) {
    name = "org.freedesktop.DBus.Error.AccessDenied";
  }
  e.message = one_line(error->message ? error->message : "unknown error");
  e.refused = is_control_refusal(name, e.message);
  g_error_free(error);
  return e;
}

// Arrays of strings are joined, so the artists "A" and "B" give "A, B". A null or any other type
// gives an empty text.
std::string variant_text(GVariant* v) {
  if (!v) return "";
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) ||
      g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH))
    return g_variant_get_string(v, nullptr);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING_ARRAY)) {
    gsize n = 0;
    const gchar** items = g_variant_get_strv(v, &n);
    std::string out;
    for (gsize i = 0; i < n; ++i) {
      if (i) out += ", ";
      out += items[i];
    }
    // Only the array is freed: the strings in it belong to the variant.
    g_free(items);
    return out;
  }
  return "";
}

// Unsigned 64-bit values beyond the signed range stop at INT64_MAX, and doubles are rounded. Null
// and other types give 0, so a missing length or position reads as 0.
long long variant_int(GVariant* v) {
  if (!v) return 0;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) return g_variant_get_int64(v);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT64))
    return static_cast<long long>(std::min<guint64>(g_variant_get_uint64(v), INT64_MAX));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) return g_variant_get_int32(v);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) return g_variant_get_uint32(v);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) return std::llround(g_variant_get_double(v));
  return 0;
}

class MprisPlayer final : public MediaPlayer {
 public:
  explicit MprisPlayer(MprisOptions o) : options_(std::move(o)) {}
  ~MprisPlayer() override {
    if (private_) g_object_unref(private_);
  }

  // A launcher on disk is enough. Without one, a player already on the bus still counts, wherever
  // it was started from.
  bool installed() override {
    if (!existing_launcher().empty()) return true;
    return running();
  }

  // Asks the bus itself who owns the name, so the player need not respond and isn't started by the
  // question. An unreachable bus or a failed call reads as not running.
  bool running() override {
    GError* error = nullptr;
    GDBusConnection* c = connection(&error);
    if (!c) {
      g_error_free(error);
      return false;
    }
    GVariant* r = g_dbus_connection_call_sync(
        c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", options_.bus_name.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, timeout_ms(), nullptr, &error);
    g_object_unref(c);
    if (!r) {
      g_error_free(error);
      return false;
    }
    gboolean has = FALSE;
    g_variant_get(r, "(b)", &has);
    g_variant_unref(r);
    return has;
  }

  // Does nothing when no launcher exists, and the outcome of the spawn isn't reported; running()
  // shows later whether the player has appeared on the bus.
  void launch() override {
    std::string launcher = existing_launcher();
    if (launcher.empty()) return;
    gchar* argv[] = {launcher.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
      if (options_.bus_address && std::string_view(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0)
        continue;
      env.emplace_back(*e);
    }
    if (options_.bus_address) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + *options_.bus_address);
    // The pointers are taken only once env is complete: a later push_back could move the strings
    // and leave them dangling.
    std::vector<gchar*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    // Without DO_NOT_REAP_CHILD GLib starts the client through an
    // intermediate child, so it is detached and never left as a zombie; all
    // our descriptors are closed in the client.
    g_spawn_async(nullptr, argv, envp.data(),
                  GSpawnFlags(G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_STDOUT_TO_DEV_NULL |
                              G_SPAWN_STDERR_TO_DEV_NULL),
                  nullptr, nullptr, nullptr, nullptr);
  }

  // Gives "not-running", "stopped", or a full report that starts with "playing" or "paused". Only
  // a failed connection sets bus_unreachable; a failed property call returns an error without it.
  std::variant<std::string, PlayerError> status_report() override {
    GError* error = nullptr;
    GDBusConnection* c = connection(&error);
    if (!c) {
      PlayerError e = error_from(error);
      e.bus_unreachable = true;
      return e;
    }
    // Checked before the property call, which allows auto-start: addressing a name without an
    // owner could make the bus start the player.
    if (!running()) {
      g_object_unref(c);
      return std::string("not-running");
    }
    GVariant* r = g_dbus_connection_call_sync(
        c, options_.bus_name.c_str(), kObjectPath, "org.freedesktop.DBus.Properties", "GetAll",
        g_variant_new("(s)", kPlayerInterface), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
        timeout_ms(), nullptr, &error);
    g_object_unref(c);
    if (!r) return error_from(error);
    GVariant* props = g_variant_get_child_value(r, 0);
    GVariant* status = g_variant_lookup_value(props, "PlaybackStatus", G_VARIANT_TYPE_STRING);
    std::string playback = variant_text(status);
    // A missing status, or any value but these two, counts as stopped.
    std::string state = playback == "Playing" ? "playing" : playback == "Paused" ? "paused" : "stopped";
    std::string report = "stopped";
    if (state != "stopped") {
      GVariant* meta = g_variant_lookup_value(props, "Metadata", G_VARIANT_TYPE_VARDICT);
      auto field = [&](const char* key) -> GVariant* {
        return meta ? g_variant_lookup_value(meta, key, nullptr) : nullptr;
      };
      GVariant* title = field("xesam:title");
      GVariant* artist = field("xesam:artist");
      GVariant* album = field("xesam:album");
      GVariant* art = field("mpris:artUrl");
      GVariant* length = field("mpris:length");
      GVariant* position = g_variant_lookup_value(props, "Position", nullptr);
      GVariant* volume = g_variant_lookup_value(props, "Volume", G_VARIANT_TYPE_DOUBLE);
      report = status_report_lines(state, variant_text(title), variant_text(artist),
                                   variant_text(album), variant_text(art), variant_int(length),
                                   variant_int(position), volume ? g_variant_get_double(volume) : 0);
      // Each lookup returned a reference of its own, or null when the key was absent. The report
      // has copied its texts by now, so they can all go.
      for (GVariant* v : {title, artist, album, art, length, position, volume, meta})
        if (v) g_variant_unref(v);
    }
    if (status) g_variant_unref(status);
    g_variant_unref(props);
    g_variant_unref(r);
    return report;
  }

  // Returns nothing on success. Unlike status_report, it doesn't check first whether the player is
  // running, so an absent player shows up as the call's error or may be started by the bus.
  std::optional<PlayerError> perform(const PlayerCommand& command) override {
    GError* error = nullptr;
    GDBusConnection* c = connection(&error);
    if (!c) {
      PlayerError e = error_from(error);
      e.bus_unreachable = true;
      return e;
    }
    const char* interface = kPlayerInterface;
    const char* method = nullptr;
    GVariant* params = nullptr;
    switch (command.kind) {
      case PlayerCommand::kPlayPause: method = "PlayPause"; break;
      case PlayerCommand::kNext: method = "Next"; break;
      case PlayerCommand::kPrevious: method = "Previous"; break;
      case PlayerCommand::kRaise:
        interface = kRootInterface;
        method = "Raise";
        break;
      case PlayerCommand::kOpenUri:
        method = "OpenUri";
        params = g_variant_new("(s)", command.uri.c_str());
        break;
      case PlayerCommand::kSetVolume:
        interface = "org.freedesktop.DBus.Properties";
        method = "Set";
        // The command counts in percent and MPRIS in fractions: 35 is sent as 0.35. The range
        // isn't checked here.
        params = g_variant_new("(ssv)", kPlayerInterface, "Volume",
                               g_variant_new_double(command.volume / 100.0));
        break;
    }
    // The call takes over the floating params, so they aren't released here. No reply type is
    // demanded, since the reply's content is not used.
    GVariant* r = g_dbus_connection_call_sync(c, options_.bus_name.c_str(), kObjectPath, interface,
                                              method, params, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                              timeout_ms(), nullptr, &error);
    g_object_unref(c);
    if (!r) return error_from(error);
    g_variant_unref(r);
    return std::nullopt;
  }

 private:
  int timeout_ms() const { return static_cast<int>(options_.call_timeout.count()); }

  // Returns the first launcher in list order that exists, or an empty string. Only existence is
  // tested, not whether it can be executed. A configured home wins over HOME, and an empty HOME
  // counts as none.
  std::string existing_launcher() const {
    std::optional<std::string> home = options_.home;
    if (!home) {
      if (const char* h = std::getenv("HOME"); h && *h) home = h;
    }
    for (const std::string& l : options_.launchers) {
      std::string path = l;
      if (path.rfind("~/", 0) == 0) {
        if (!home) continue;  // no home folder: that launcher cannot be there
        // Dropping only the tilde keeps the slash: "~/bin/x" with home "/home/u" gives
        // "/home/u/bin/x".
        path = *home + path.substr(1);
      }
      if (::access(path.c_str(), F_OK) == 0) return path;
    }
    return "";
  }

  // A new reference to the connection; the shared session bus, or our own
  // connection to the configured bus, made again when it has closed.
  GDBusConnection* connection(GError** error) {
    if (!options_.bus_address) return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error);
    // Guards private_ alone. Other threads wait while a connection is being made, but the calls on
    // it run after the lock is released.
    std::lock_guard lock(mutex_);
    if (private_ && g_dbus_connection_is_closed(private_)) {
      g_object_unref(private_);
      private_ = nullptr;
    }
    if (!private_) {
      private_ = g_dbus_connection_new_for_address_sync(
          options_.bus_address->c_str(),
          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, error);
      if (!private_) return nullptr;
      // Losing this bus must not end the process; the next call connects again.
      g_dbus_connection_set_exit_on_close(private_, FALSE);
    }
    // The caller must release this extra reference. It keeps the connection alive during a call
    // even if another thread replaces private_ meanwhile.
    return G_DBUS_CONNECTION(g_object_ref(private_));
  }

  MprisOptions options_;
  std::mutex mutex_;
  GDBusConnection* private_ = nullptr;
};

}  // namespace

// The error name decides first, then the wording. The phrases are sought in a lowercase copy, so
// "Not Authorized" matches too.
bool is_control_refusal(std::string_view dbus_error_name, std::string_view message) {
  if (dbus_error_name == "org.freedesktop.DBus.Error.AccessDenied") return true;
  std::string l = lower(message);
  return message.find("-1743") != std::string_view::npos ||
         l.find("not authorized") != std::string::npos || l.find("not allowed") != std::string::npos;
}

// Joins eight lines in a fixed order, without a final line break. The length goes from
// microseconds to whole milliseconds and the position to seconds: 215000000 gives "215000" and
// 61500000 gives "61.500".
std::string status_report_lines(const std::string& state, const std::string& track,
                                const std::string& artist, const std::string& album,
                                const std::string& art_url, long long length_us,
                                long long position_us, double volume) {
  char position[64];
  std::snprintf(position, sizeof position, "%.3f", static_cast<double>(position_us) / 1e6);
  // Rounding a NaN or an infinity has no defined result, so those become 0. Others are clamped
  // first: 0.354 gives 35 and 1.2 gives 100.
  long long level = std::isfinite(volume) ? std::llround(std::clamp(volume, 0.0, 1.0) * 100) : 0;
  std::string out = state;
  for (const std::string& line :
       {one_line(track), one_line(artist), one_line(album), one_line(art_url),
        std::to_string(length_us / 1000), std::string(position), std::to_string(level)}) {
    out += '\n';
    out += line;
  }
  return out;
}

std::shared_ptr<MediaPlayer> make_mpris_player(MprisOptions options) {
  return std::make_shared<MprisPlayer>(std::move(options));
}

std::shared_ptr<MediaPlayer> media_player() {
  // Looked up on each call, so a player installed later takes effect at once. The real one is
  // created only when first needed and then shared.
  if (auto p = env().player) return p;
  static std::shared_ptr<MediaPlayer> real = make_mpris_player();
  return real;
}

}  // namespace quillbee::platform
