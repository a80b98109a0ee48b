// The headless shell's own listening socket in front of libsoup. libsoup 3.2
// neither times out a connection that never sends a request nor caps how many
// are open, and once one `accept` fails (no descriptor left) it stops listening
// for good. The gate accepts connections itself and hands each to the server,
// closing those that wait too long for their request or stall halfway through
// its body, keeping the number open below a share of the descriptor limit, and
// pausing (not stopping) when `accept` fails.
#pragma once
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/result.h"

namespace quillbee::shell {

struct GateLimits {
  // Connections open at once; the oldest one still waiting for its request
  // makes room for a new one, and with none waiting the newcomer is closed.
  std::size_t max_connections = 256;
  // From accepting a connection until its request's headers have arrived.
  std::chrono::milliseconds request_wait{10000};
  // The longest pause between two pieces of a request body.
  std::chrono::milliseconds body_stall{30000};
  // How long to wait before accepting again after `accept` failed.
  std::chrono::milliseconds accept_pause{100};
  // How long a refused request's connection stays open for the client to read
  // the answer.
  std::chrono::milliseconds refused_linger{2000};
};

// A quarter of the process's descriptor limit, at least 8 and at most 256:
// the rest stays for the database, backups, child processes and event streams.
std::size_t connection_cap_for_descriptor_limit(unsigned long long soft_limit);
GateLimits default_gate_limits();

class ConnectionGate {
 public:
  // Listens on 127.0.0.1:port and [::1]:port (0 picks a port free on both)
  // for `server`, which must outlive the gate. A browser may take "localhost"
  // to either address, and a port the shell left free on one of them could be
  // taken by another account of the computer: the shell holds both, or does
  // not start. A machine without IPv6 loopback has no [::1] for anyone.
  static Result<std::unique_ptr<ConnectionGate>> listen(SoupServer* server, int port,
                                                        GateLimits limits);
  ~ConnectionGate();
  ConnectionGate(const ConnectionGate&) = delete;
  ConnectionGate& operator=(const ConnectionGate&) = delete;

  int port() const { return port_; }

  // What the server has read of the request on a message's connection: its
  // headers (the body may follow), a piece of its body, or all of it (the
  // connection is then busy with its answer, which may be a long event stream,
  // and is never closed for waiting).
  void headers_read(SoupServerMessage* msg);
  void body_progress(SoupServerMessage* msg);
  void request_read(SoupServerMessage* msg);
  // Answers a request with a JSON body before its own body is read (libsoup
  // answers only after reading it all): the reply is written to the socket at
  // once, the sending side closed, and the connection ended a moment later
  // whatever the client still sends.
  void refuse_before_body(SoupServerMessage* msg, unsigned status, const std::string& json);

  std::size_t open_connections() const { return connections_.size(); }

 private:
  enum class Stage { AwaitingRequest, ReadingBody, Busy, Refused, Closing };
  struct Connection {
    Stage stage = Stage::AwaitingRequest;
    std::chrono::steady_clock::time_point since;
    // The client's port: on loopback it tells the connections apart, and it is
    // what a message carries (libsoup does not hand out the socket of a
    // connection it was given as a stream).
    guint16 remote_port = 0;
    bool ipv6 = false;
  };

  ConnectionGate(SoupServer* server, std::vector<GSocket*> listeners, GateLimits limits);
  static gboolean on_incoming(GSocket* listener, GIOCondition, gpointer self);
  static gboolean on_resume(gpointer self);
  static gboolean on_sweep(gpointer self);
  static void on_socket_gone(gpointer self, GObject* socket);

  void accept_all(GSocket* listener);
  void pause_accepting();
  void watch_listener();
  void admit(GSocket* client);
  bool close_oldest_waiting();
  void close_connection(GSocket* socket, Connection& c);
  std::pair<GSocket* const, Connection>* find(SoupServerMessage* msg);
  void sweep();

  SoupServer* server_;
  std::vector<GSocket*> listeners_;
  GateLimits limits_;
  int port_ = 0;
  std::vector<GSource*> incoming_;
  guint resume_id_ = 0;
  guint sweep_id_ = 0;
  // Keyed by the connection's socket, which libsoup owns; an entry leaves when
  // the socket is finalised or closed.
  std::map<GSocket*, Connection> connections_;
};

}  // namespace quillbee::shell
