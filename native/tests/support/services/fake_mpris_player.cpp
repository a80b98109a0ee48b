/*
 * Puts a media player object on a D-Bus connection of its own and serves it from a private GLib
 * main loop in a background thread. Incoming calls land in the three static callbacks, which log
 * method calls and volume changes, then answer from the stored track or with the failure the test
 * has set. The constructor returns once the object is registered or the connection has failed; the
 * bus name is claimed separately through own_name(). One mutex guards the track, failure and call
 * log shared by the loop thread and the test.
 */
#include "fake_mpris_player.h"

#include <future>

namespace quillbee::testing {
namespace {

// GDBus checks incoming calls against this description, so the callbacks see only the members,
// argument types and access listed here.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="Identity" type="s" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="PlayPause"/>
    <method name="Next"/>
    <method name="Previous"/>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
  </interface>
</node>)";

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* params, GDBusMethodInvocation* invocation, gpointer user) {
  auto* self = static_cast<FakeMprisPlayer*>(user);
  std::string call = method;
  if (call == "OpenUri") {
    const gchar* uri = nullptr;
    // "&s" borrows the string from params instead of copying it, so it needs no free. The logged
    // entry reads "OpenUri" followed by a space and the address.
    g_variant_get(params, "(&s)", &uri);
    call += std::string(" ") + uri;
  }
  // Logged before the failure check, so a test can also see calls that were answered with an
  // error.
  self->record(call);
  if (auto f = self->failure()) {
    g_dbus_method_invocation_return_dbus_error(invocation, f->first.c_str(), f->second.c_str());
    return;
  }
  // A null value stands for an empty reply, which fits because none of the declared methods
  // returns anything.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                 GError**, gpointer user) {
  auto* self = static_cast<FakeMprisPlayer*>(user);
  // One snapshot serves the whole answer, so a set_track() on another thread can't mix two tracks
  // in it.
  FakeTrack t = self->track();
  std::string n = name;
  if (n == "Identity") return g_variant_new_string("Spotify");
  if (n == "PlaybackStatus") return g_variant_new_string(t.playback.c_str());
  if (n == "Position") return g_variant_new_int64(t.position_us);
  if (n == "Volume") return g_variant_new_double(t.volume);
  // Metadata is the one declared property not handled above, so everything from here on builds its
  // dictionary.
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&b, "{sv}", "mpris:trackid",
                        g_variant_new_object_path("/com/spotify/track/abc"));
  g_variant_builder_add(&b, "{sv}", "xesam:title", g_variant_new_string(t.title.c_str()));
  GVariantBuilder artists;
  g_variant_builder_init(&artists, G_VARIANT_TYPE_STRING_ARRAY);
  for (const auto& a : t.artists) g_variant_builder_add(&artists, "s", a.c_str());
  g_variant_builder_add(&b, "{sv}", "xesam:artist", g_variant_builder_end(&artists));
  g_variant_builder_add(&b, "{sv}", "xesam:album", g_variant_new_string(t.album.c_str()));
  g_variant_builder_add(&b, "{sv}", "mpris:artUrl", g_variant_new_string(t.art_url.c_str()));
  g_variant_builder_add(&b, "{sv}", "mpris:length", g_variant_new_int64(t.length_us));
  return g_variant_builder_end(&b);
}

gboolean on_set(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                GVariant* value, GError** error, gpointer user) {
  auto* self = static_cast<FakeMprisPlayer*>(user);
  // Volume is the only writable property, so the value can be read as a double without looking at
  // the name. Setting 0.5 logs "Set Volume 0.500000".
  self->record(std::string("Set ") + name + " " + std::to_string(g_variant_get_double(value)));
  if (auto f = self->failure()) {
    // GDBus requires an error to be set whenever a setter returns FALSE. The stored volume stays
    // as it was.
    g_dbus_error_set_dbus_error(error, f->first.c_str(), f->second.c_str(), nullptr);
    return FALSE;
  }
  FakeTrack t = self->track();
  t.volume = g_variant_get_double(value);
  self->set_track(t);
  return TRUE;
}

const GDBusInterfaceVTable kVTable = {on_method, on_get, on_set, {nullptr}};

}  // namespace

FakeMprisPlayer::FakeMprisPlayer(const std::string& bus_address, std::string bus_name)
    : bus_address_(bus_address), bus_name_(std::move(bus_name)) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  std::promise<void> ready;
  auto ready_future = ready.get_future();
  thread_ = std::thread([this, &ready] {
    // GDBus delivers object calls to the context that is the thread's default at registration, so
    // this must come first; otherwise they would go to a context this loop doesn't run.
    g_main_context_push_thread_default(context_);
    // Opens a private connection rather than the process-wide shared one, so each fake player is a
    // separate peer on the bus.
    connection_ = g_dbus_connection_new_for_address_sync(
        bus_address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (connection_) {
      // Keeps a bus that shuts down from ending the test process.
      g_dbus_connection_set_exit_on_close(connection_, FALSE);
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
      for (GDBusInterfaceInfo** i = info->interfaces; *i; ++i)
        registrations_.push_back(g_dbus_connection_register_object(
            connection_, "/org/mpris/MediaPlayer2", *i, &kVTable, this, nullptr, nullptr));
      // Each registration holds its own reference to its interface description.
      g_dbus_node_info_unref(info);
    }
    // Signalled even when connecting failed, or the constructor would wait forever. The loop runs
    // in that case too, so the destructor has one path for both.
    ready.set_value();
    g_main_loop_run(loop_);
    if (connection_) {
      // Objects are unregistered and the connection closed on the thread that served them, after
      // the loop has ended.
      for (guint id : registrations_) g_dbus_connection_unregister_object(connection_, id);
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    g_main_context_pop_thread_default(context_);
  });
  ready_future.wait();
}

FakeMprisPlayer::~FakeMprisPlayer() {
  g_main_loop_quit(loop_);
  g_main_context_wakeup(context_);
  // The loop and context are released only after the join, because the thread uses both until it
  // exits.
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

// Kept apart from the constructor so a test can have the player appear on the bus when it chooses,
// with the object already in place.
bool FakeMprisPlayer::own_name() {
  if (!connection_) return false;
  GVariant* r = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", bus_name_.c_str(), 4u /* DO_NOT_QUEUE */),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!r) return false;
  guint32 code = 0;
  g_variant_get(r, "(u)", &code);
  g_variant_unref(r);
  // In the D-Bus protocol, 1 means the name was just acquired and 4 that this connection already
  // owned it. With queueing off, a name held by another peer gives 3 and so false.
  return code == 1 || code == 4;
}

// Needs a live connection, which a true result from own_name() proves. The object stays
// registered, so the name can be claimed again later.
void FakeMprisPlayer::release_name() {
  GVariant* r = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ReleaseName", g_variant_new("(s)", bus_name_.c_str()), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (r) g_variant_unref(r);
}

void FakeMprisPlayer::set_track(FakeTrack t) {
  std::lock_guard lock(mutex_);
  track_ = std::move(t);
}

FakeTrack FakeMprisPlayer::track() {
  std::lock_guard lock(mutex_);
  return track_;
}

// Stays in force for every later method call and volume change; property reads still succeed.
void FakeMprisPlayer::fail_methods_with(std::string error_name, std::string message) {
  std::lock_guard lock(mutex_);
  failure_ = std::make_pair(std::move(error_name), std::move(message));
}

std::optional<std::pair<std::string, std::string>> FakeMprisPlayer::failure() {
  std::lock_guard lock(mutex_);
  return failure_;
}

void FakeMprisPlayer::record(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

// Returns a copy, so the caller can walk it while further calls are being logged.
std::vector<std::string> FakeMprisPlayer::calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace quillbee::testing
