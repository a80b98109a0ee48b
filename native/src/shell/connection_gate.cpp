/*
 * Accepts loopback connections, hands each to the soup server as a stream, and keeps a table of
 * their stages and times so that slow ones can be ended. Listener sources lead through accept_all
 * to admit; the message methods then move an entry from AwaitingRequest to ReadingBody and Busy,
 * or to Refused, and a sweep each second shuts down those that overstay. The sources and timers
 * run on GLib's default main context and the table has no lock, so the message methods belong on
 * that context's thread too.
 */
#include "shell/connection_gate.h"

#include <netinet/in.h>
#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace quillbee::shell {
namespace {

using Clock = std::chrono::steady_clock;

// Takes ownership of the error: the text is copied before the error is freed, and a null error
// still gives a text.
std::string take_message(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

std::size_t connection_cap_for_descriptor_limit(unsigned long long soft_limit) {
  // A limit of 1024 gives 256, 400 gives 100, and 20 gives 5, which is raised to 8.
  return static_cast<std::size_t>(std::clamp<unsigned long long>(soft_limit / 4, 8, 256));
}

GateLimits default_gate_limits() {
  GateLimits limits;
  rlimit r{};
  // With an unlimited or unreadable descriptor limit the default cap stays.
  if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
    limits.max_connections = connection_cap_for_descriptor_limit(r.rlim_cur);
  return limits;
}

namespace {

// One listening socket on a loopback address; `v6_only` keeps an IPv6 one off IPv4.
Result<GSocket*> loopback_listener(GSocketFamily family, guint16 port, GError** error) {
  GSocket* socket = g_socket_new(family, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, error);
  // The reason travels in `error`; the empty text only marks the failure, and listen() builds the
  // message.
  if (!socket) return fail(std::string());
  // accept_all accepts until the socket would block; a blocking listener would stall the main loop
  // there.
  g_socket_set_blocking(socket, FALSE);
  if (family == G_SOCKET_FAMILY_IPV6) (void)g_socket_set_option(socket, IPPROTO_IPV6, IPV6_V6ONLY, 1, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(family);
  GSocketAddress* address = g_inet_socket_address_new(loopback, port);
  g_object_unref(loopback);
  // The kernel holds this many connections that are not yet accepted; a
  // burst of a page's parallel requests fits many times over.
  g_socket_set_listen_backlog(socket, 128);
  // TRUE allows address reuse, so a restarted shell can bind its port while old connections are
  // still in TIME_WAIT.
  const bool listening = g_socket_bind(socket, address, TRUE, error) && g_socket_listen(socket, error);
  g_object_unref(address);
  if (!listening) {
    g_object_unref(socket);
    return fail(std::string());
  }
  return socket;
}

// With port 0 the kernel chooses at bind time, so the number has to be read back from the bound
// socket.
guint16 local_port(GSocket* socket) {
  guint16 port = 0;
  if (GSocketAddress* local = g_socket_get_local_address(socket, nullptr)) {
    port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
    g_object_unref(local);
  }
  return port;
}

// How often a port picked on 127.0.0.1 is tried again when [::1] has it taken.
constexpr int kPortPicks = 8;

}  // namespace

Result<std::unique_ptr<ConnectionGate>> ConnectionGate::listen(SoupServer* server, int port,
                                                               GateLimits limits) {
  for (int pick = 0;; ++pick) {
    GError* error = nullptr;
    auto v4 = loopback_listener(G_SOCKET_FAMILY_IPV4, static_cast<guint16>(port), &error);
    if (!v4) return fail("127.0.0.1:" + std::to_string(port) + ": " + take_message(error));
    const guint16 chosen = local_port(*v4);
    std::vector<GSocket*> listeners{*v4};
    auto v6 = loopback_listener(G_SOCKET_FAMILY_IPV6, chosen, &error);
    if (v6) {
      listeners.push_back(*v6);
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_ADDRESS_IN_USE)) {
      // [::1] is there and someone else holds this port on it.
      g_socket_close(*v4, nullptr);
      g_object_unref(*v4);
      if (port == 0 && pick + 1 < kPortPicks) {
        g_clear_error(&error);
        continue;
      }
      std::string why = take_message(error);
      return fail("[::1]:" + std::to_string(chosen) + ": " + why);
    } else {
      // No IPv6 loopback on this machine (no address, no family): nobody can listen there either.
      g_clear_error(&error);
    }
    std::unique_ptr<ConnectionGate> gate(new ConnectionGate(server, std::move(listeners), limits));
    gate->port_ = chosen;
    gate->watch_listener();
    // The timer and the listener sources hold a raw pointer to the gate; its destructor removes
    // them.
    gate->sweep_id_ = g_timeout_add_seconds(1, &ConnectionGate::on_sweep, gate.get());
    return gate;
  }
}

// Takes over one reference to each listener, which the destructor drops.
ConnectionGate::ConnectionGate(SoupServer* server, std::vector<GSocket*> listeners, GateLimits limits)
    : server_(server), listeners_(std::move(listeners)), limits_(limits) {}

ConnectionGate::~ConnectionGate() {
  for (GSource* source : incoming_) {
    g_source_destroy(source);
    g_source_unref(source);
  }
  if (resume_id_) g_source_remove(resume_id_);
  if (sweep_id_) g_source_remove(sweep_id_);
  // The server may keep these sockets alive after the gate is gone; a weak reference left in place
  // would then call into freed memory.
  for (auto& [socket, c] : connections_)
    g_object_weak_unref(G_OBJECT(socket), &ConnectionGate::on_socket_gone, this);
  for (GSocket* listener : listeners_) {
    g_socket_close(listener, nullptr);
    g_object_unref(listener);
  }
}

// Expects `incoming_` to be empty, or a listener would be watched twice. The gate keeps its own
// reference to each source, which is why stopping one takes both a destroy and an unref.
void ConnectionGate::watch_listener() {
  for (GSocket* listener : listeners_) {
    GSource* source = g_socket_create_source(listener, G_IO_IN, nullptr);
    // GLib's documented way to give a socket source its own callback type.
    g_source_set_callback(source, G_SOURCE_FUNC(&ConnectionGate::on_incoming), this, nullptr);
    g_source_attach(source, nullptr);
    incoming_.push_back(source);
  }
}

gboolean ConnectionGate::on_incoming(GSocket* listener, GIOCondition, gpointer self) {
  static_cast<ConnectionGate*>(self)->accept_all(listener);
  return G_SOURCE_CONTINUE;
}

void ConnectionGate::accept_all(GSocket* listener) {
  for (;;) {
    GError* error = nullptr;
    GSocket* client = g_socket_accept(listener, nullptr, &error);
    if (client) {
      admit(client);
      continue;
    }
    const bool drained = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
    g_error_free(error);
    if (drained) return;
    // Most often no descriptor is left. Watching the listener now would spin,
    // so accepting pauses briefly and resumes, freeing a waiting connection's
    // descriptor meanwhile if there is one.
    close_oldest_waiting();
    pause_accepting();
    return;
  }
}

// May run inside the callback of a source it destroys; the G_SOURCE_CONTINUE returned afterwards
// does not revive that source. Both listeners pause together, as they draw on the same
// descriptors.
void ConnectionGate::pause_accepting() {
  for (GSource* source : incoming_) {
    g_source_destroy(source);
    g_source_unref(source);
  }
  incoming_.clear();
  if (!resume_id_)
    resume_id_ = g_timeout_add(static_cast<guint>(limits_.accept_pause.count()),
                               &ConnectionGate::on_resume, this);
}

gboolean ConnectionGate::on_resume(gpointer self) {
  auto* gate = static_cast<ConnectionGate*>(self);
  // Cleared before accepting: pause_accepting sets a new timer only when this is 0, and the
  // present one ends on return.
  gate->resume_id_ = 0;
  gate->watch_listener();
  for (GSocket* listener : gate->listeners_) {
    // A new timer means that accepting has just failed again, so the remaining listener waits for
    // it as well.
    if (gate->resume_id_) break;
    gate->accept_all(listener);
  }
  return G_SOURCE_REMOVE;
}

// Takes over the caller's reference to `client`.
void ConnectionGate::admit(GSocket* client) {
  // Connections already shut down are not counted, so the table itself can briefly hold more
  // entries than the cap.
  const auto live = static_cast<std::size_t>(
      std::count_if(connections_.begin(), connections_.end(),
                    [](const auto& entry) { return entry.second.stage != Stage::Closing; }));
  if (live >= limits_.max_connections && !close_oldest_waiting()) {
    g_socket_close(client, nullptr);
    g_object_unref(client);
    return;
  }
  GSocketConnection* stream = g_socket_connection_factory_create_connection(client);
  GSocketAddress* local = g_socket_get_local_address(client, nullptr);
  GSocketAddress* remote = g_socket_get_remote_address(client, nullptr);
  guint16 remote_port = 0;
  bool ipv6 = false;
  if (remote && G_IS_INET_SOCKET_ADDRESS(remote)) {
    remote_port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(remote));
    ipv6 = g_socket_address_get_family(remote) == G_SOCKET_FAMILY_IPV6;
  }
  // The entry and its weak reference are in place before the handover, so the server's messages
  // can be matched and the socket's end removes the entry.
  connections_[client] = Connection{Stage::AwaitingRequest, Clock::now(), remote_port, ipv6};
  g_object_weak_ref(G_OBJECT(client), &ConnectionGate::on_socket_gone, this);
  GError* error = nullptr;
  if (!soup_server_accept_iostream(server_, G_IO_STREAM(stream), local, remote, &error)) {
    g_error_free(error);
    g_object_weak_unref(G_OBJECT(client), &ConnectionGate::on_socket_gone, this);
    connections_.erase(client);
    g_socket_close(client, nullptr);
  }
  // Only the gate's own references are dropped here; after a successful handover the server's hold
  // on the stream keeps the socket alive.
  if (local) g_object_unref(local);
  if (remote) g_object_unref(remote);
  g_object_unref(stream);
  g_object_unref(client);
}

// The object is already being disposed of, so its pointer serves only as a key.
void ConnectionGate::on_socket_gone(gpointer self, GObject* socket) {
  static_cast<ConnectionGate*>(self)->connections_.erase(reinterpret_cast<GSocket*>(socket));
}

// Shutting the socket down (not closing it, which is the server's) makes the
// server's pending read end, and it then lets go of the connection itself.
void ConnectionGate::close_connection(GSocket* socket, Connection& c) {
  g_socket_shutdown(socket, TRUE, TRUE, nullptr);
  c.stage = Stage::Closing;
}

// Connections with a request under way are passed over; false means that none was waiting and no
// room was made.
bool ConnectionGate::close_oldest_waiting() {
  auto oldest = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (it->second.stage != Stage::AwaitingRequest) continue;
    if (oldest == connections_.end() || it->second.since < oldest->second.since) oldest = it;
  }
  if (oldest == connections_.end()) return false;
  close_connection(oldest->first, oldest->second);
  return true;
}

std::pair<GSocket* const, ConnectionGate::Connection>* ConnectionGate::find(
    SoupServerMessage* msg) {
  GSocketAddress* remote = soup_server_message_get_remote_address(msg);
  if (!remote || !G_IS_INET_SOCKET_ADDRESS(remote)) return nullptr;
  const guint16 port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(remote));
  const bool ipv6 = g_socket_address_get_family(remote) == G_SOCKET_FAMILY_IPV6;
  for (auto& entry : connections_)
    if (entry.second.remote_port == port && entry.second.ipv6 == ipv6 &&
        entry.second.stage != Stage::Closing)
      return &entry;
  return nullptr;
}

void ConnectionGate::headers_read(SoupServerMessage* msg) {
  if (auto* entry = find(msg)) {
    entry->second.stage = Stage::ReadingBody;
    // From here the time is measured against body_stall instead of request_wait.
    entry->second.since = Clock::now();
  }
}

void ConnectionGate::body_progress(SoupServerMessage* msg) {
  // Body pieces that arrive after a refusal must not renew the time, or a client that keeps
  // sending would prolong its linger.
  if (auto* entry = find(msg); entry && entry->second.stage == Stage::ReadingBody)
    entry->second.since = Clock::now();
}

// The sweep has no time limit for Busy, so a long answer is left alone.
void ConnectionGate::request_read(SoupServerMessage* msg) {
  if (auto* entry = find(msg)) entry->second.stage = Stage::Busy;
}

// Writes the HTTP reply by hand, past libsoup, so status line, headers and length must be complete
// here. A message without a live entry gets no reply from this method.
void ConnectionGate::refuse_before_body(SoupServerMessage* msg, unsigned status,
                                        const std::string& json) {
  auto* entry = find(msg);
  if (!entry) return;
  GSocket* socket = entry->first;
  const char* reason = soup_status_get_phrase(status);
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + (reason ? reason : "") +
                      "\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(json.size()) +
                      "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff"
                      "\r\nReferrer-Policy: no-referrer"
                      "\r\nConnection: close\r\n\r\n" +
                      json;
  // A few hundred bytes into an empty send buffer: one call takes them all.
  (void)g_socket_send(socket, reply.data(), reply.size(), nullptr, nullptr);
  // Only the sending side is shut. Closing outright with unread body bytes could reset the
  // connection and cost the client the reply.
  g_socket_shutdown(socket, FALSE, TRUE, nullptr);
  entry->second.stage = Stage::Refused;
  entry->second.since = Clock::now();
}

gboolean ConnectionGate::on_sweep(gpointer self) {
  static_cast<ConnectionGate*>(self)->sweep();
  return G_SOURCE_CONTINUE;
}

// Runs about once a second, so a limit can be overshot by roughly that much: a 10-second request
// wait ends after some 10 to 11 seconds.
void ConnectionGate::sweep() {
  const auto now = Clock::now();
  // Collected first and erased after the loop, since erasing the current entry would invalidate
  // the iteration.
  std::vector<GSocket*> closed;
  for (auto& [socket, c] : connections_) {
    if (g_socket_is_closed(socket)) {
      closed.push_back(socket);
      continue;
    }
    const bool overdue =
        (c.stage == Stage::AwaitingRequest && now - c.since > limits_.request_wait) ||
        (c.stage == Stage::ReadingBody && now - c.since > limits_.body_stall) ||
        (c.stage == Stage::Refused && now - c.since > limits_.refused_linger);
    if (overdue) close_connection(socket, c);
  }
  for (GSocket* socket : closed) {
    // The destructor reaches only sockets still in the map, so the weak reference has to go
    // together with the entry.
    g_object_weak_unref(G_OBJECT(socket), &ConnectionGate::on_socket_gone, this);
    connections_.erase(socket);
  }
}

}  // namespace quillbee::shell
