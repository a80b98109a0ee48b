// HTTP transport of the command channel. Contract:
//   POST /session        X-Quillbee-Code: the printed one-time code → {"session": secret};
//     403 for any other code, and for that one once spent
//   POST /ipc/<command>  X-Quillbee-Token: a session secret or the script token; JSON body or
//     application/octet-stream
//     200 reply (JSON or bytes) · 400 failure text as a JSON string ·
//     404 "Command {name} not found" · 403 bad credential or foreign Origin
//   GET /events?token=   text/event-stream of native events (same credentials)
//   GET /preview/<path>?token=  a stored material from the Materials folder (as the window's
//     file-preview scheme serves it)
//   GET /…               the embedded interface (app.html at /)
// Every reply carries Referrer-Policy: no-referrer, so no address of the shell's leaves in a
// Referer header. SIGUSR1, or Enter in the shell's terminal, prints a fresh address.
#include "shell/headless.h"

#include <glib-unix.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "app/startup.h"
#include "backup/scheduler.h"
#include "commands/dispatcher.h"
#include "shell/address_page.h"
#include "shell/assets.h"
#include "shell/connection_gate.h"
#include "shell/event_hub.h"
#include "shell/page_assets.h"
#include "shell/request_bounds.h"
#include "shell/shell_access.h"
#include "shell/window/preview_files.h"

namespace quillbee::shell {
namespace {

struct Server {
  AppState* state;
  Runtime* runtime;
  EventHub events;
  std::unique_ptr<ShellAccess> access;
  // The redirect page of the current code, when a runtime folder is at hand.
  std::optional<std::filesystem::path> address_page;
  int port = 0;
  std::set<SoupServerMessage*> streams;
  GMainLoop* loop = nullptr;
  std::unique_ptr<ConnectionGate> gate;
};

constexpr const char* kSpentAddressText =
    "This address has been used already. For a fresh one, press Enter in the terminal running "
    "Quillbee’s headless shell.";

// Where a command's body collects as it arrives: one buffer of the declared
// size, appended to piece by piece, so joining costs one pass over the bytes.
constexpr const char* kCollectedBody = "quillbee-body";

void respond(SoupServerMessage* msg, guint status, const char* type, const std::string& body) {
  soup_server_message_set_status(msg, status, nullptr);
  auto* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  soup_server_message_set_response(msg, type, SOUP_MEMORY_COPY, body.data(), body.size());
}

// A reply body handed to libsoup as it is: a whole database file is not copied on its way out.
void respond_owned(SoupServerMessage* msg, guint status, const char* type, std::string&& body) {
  soup_server_message_set_status(msg, status, nullptr);
  auto* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_set_content_type(headers, type, nullptr);
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); },
                                             owned);
  SoupMessageBody* out = soup_server_message_get_response_body(msg);
  soup_message_body_truncate(out);
  soup_message_body_append_bytes(out, bytes);
  g_bytes_unref(bytes);
}

// The body collected while it arrived (see screen_request).
std::string request_body(SoupServerMessage* msg) {
  auto* collected = static_cast<std::string*>(g_object_get_data(G_OBJECT(msg), kCollectedBody));
  return collected ? std::move(*collected) : std::string();
}

std::string json_string_text(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void respond_json_string(SoupServerMessage* msg, guint status, const std::string& text) {
  respond(msg, status, "application/json", json_string_text(text));
}

// Pages of other sites (and other local programs pretending to be one) are
// turned away: only our own origin, with either loopback spelling, may call.
bool origin_allowed(Server& s, SoupServerMessage* msg) {
  auto* headers = soup_server_message_get_request_headers(msg);
  const char* origin = soup_message_headers_get_one(headers, "Origin");
  if (!origin) return true;
  std::string o = origin;
  std::string port = std::to_string(s.port);
  return o == "http://127.0.0.1:" + port || o == "http://localhost:" + port;
}

bool host_allowed(Server& s, SoupServerMessage* msg) {
  auto* headers = soup_server_message_get_request_headers(msg);
  const char* host = soup_message_headers_get_one(headers, "Host");
  if (!host) return true;
  std::string h = host;
  std::string port = std::to_string(s.port);
  return h == "127.0.0.1:" + port || h == "localhost:" + port;
}

std::string query_value(SoupServerMessage* msg, const char* key) {
  GUri* uri = soup_server_message_get_uri(msg);
  const char* query = g_uri_get_query(uri);
  if (!query) return "";
  GHashTable* params = soup_form_decode(query);
  const char* v = static_cast<const char*>(g_hash_table_lookup(params, key));
  std::string out = v ? v : "";
  g_hash_table_unref(params);
  return out;
}

std::string header_value(SoupServerMessage* msg, const char* name) {
  const char* value = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), name);
  return value ? value : "";
}

bool token_given(Server& s, SoupServerMessage* msg) {
  return s.access->authorises(header_value(msg, "X-Quillbee-Token"));
}

// Event streams and previews cannot send headers: they carry the credential in the address.
bool token_in_query(Server& s, SoupServerMessage* msg) {
  return s.access->authorises(query_value(msg, "token"));
}

bool raw_bytes_body(SoupServerMessage* msg) {
  auto* headers = soup_server_message_get_request_headers(msg);
  const char* type = soup_message_headers_get_content_type(headers, nullptr);
  return type && std::strcmp(type, "application/octet-stream") == 0;
}

void body_piece(SoupServerMessage* msg, GBytes* chunk, gpointer user) {
  if (auto* collected = static_cast<std::string*>(g_object_get_data(G_OBJECT(msg), kCollectedBody))) {
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    collected->append(data, size);
  }
  static_cast<Server*>(user)->gate->body_progress(msg);
}

void body_complete(SoupServerMessage* msg, gpointer user) {
  static_cast<Server*>(user)->gate->request_read(msg);
}

// Runs once a request's headers have arrived and before its body is read: a
// request that is refused (foreign host or origin, no token, a body larger
// than any caller sends) is answered at once and its body never read, so no
// local process can make the shell take in gigabytes.
void screen_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                    gpointer user) {
  Server& s = *static_cast<Server*>(user);
  s.gate->headers_read(msg);
  auto* headers = soup_server_message_get_request_headers(msg);
  std::optional<std::uint64_t> length;
  switch (soup_message_headers_get_encoding(headers)) {
    case SOUP_ENCODING_CONTENT_LENGTH:
      length = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
      break;
    case SOUP_ENCODING_CHUNKED:
    case SOUP_ENCODING_EOF:
      break;
    default:
      length = 0;
  }
  auto refuse = [&](guint status, const std::string& text) {
    if (length == std::optional<std::uint64_t>(0)) {
      respond_json_string(msg, status, text);
      s.gate->request_read(msg);
      return;
    }
    // libsoup would read the whole body before answering: the answer goes out
    // on the socket now, and the gate ends the connection shortly after.
    s.gate->refuse_before_body(msg, status, json_string_text(text));
    soup_server_message_set_status(msg, status, nullptr);
    soup_message_body_set_accumulate(soup_server_message_get_request_body(msg), FALSE);
  };
  if (!host_allowed(s, msg) || !origin_allowed(s, msg)) return refuse(SOUP_STATUS_FORBIDDEN, "Forbidden");
  const bool command = g_str_has_prefix(path, "/ipc/");
  const bool post = std::strcmp(soup_server_message_get_method(msg), "POST") == 0;
  if ((command || std::strcmp(path, "/session") == 0) && !post)
    return refuse(SOUP_STATUS_METHOD_NOT_ALLOWED, "Use POST for commands.");
  if (command && !token_given(s, msg)) return refuse(SOUP_STATUS_FORBIDDEN, "Forbidden");

  if (auto refusal = refuse_body(path, raw_bytes_body(msg), length))
    return refuse(refusal->status, refusal->text);

  if (command) {
    auto* collected = new std::string;
    collected->reserve(static_cast<size_t>(*length));
    g_object_set_data_full(G_OBJECT(msg), kCollectedBody, collected,
                           [](gpointer p) { delete static_cast<std::string*>(p); });
    soup_message_body_set_accumulate(soup_server_message_get_request_body(msg), FALSE);
  }
  g_signal_connect(msg, "got-chunk", G_CALLBACK(body_piece), &s);
  g_signal_connect(msg, "got-body", G_CALLBACK(body_complete), &s);
}

void handle_ipc(Server& s, SoupServerMessage* msg, const char* path) {
  if (std::strcmp(soup_server_message_get_method(msg), "POST") != 0) {
    respond_json_string(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "Use POST for commands.");
    return;
  }
  if (!token_given(s, msg)) {
    respond_json_string(msg, SOUP_STATUS_FORBIDDEN, "Forbidden");
    return;
  }
  CommandRequest request;
  request.name = path + std::strlen("/ipc/");
  request.bytes_body = raw_bytes_body(msg);
  request.body = request_body(msg);

  std::string name = request.name;
  g_object_ref(msg);
  soup_server_message_pause(msg);
  CommandContext ctx{*s.state, *s.runtime, s.events};
  auto finish = [msg](CommandResult result) {
    struct Done {
      SoupServerMessage* msg;
      CommandResult result;
    };
    auto* done = new Done{msg, std::move(result)};
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* d = static_cast<Done*>(data);
          if (d->result.ok()) {
            Reply& r = d->result.value();
            respond_owned(d->msg, SOUP_STATUS_OK,
                          r.raw ? "application/octet-stream" : "application/json",
                          std::move(r.body));
          } else {
            respond_json_string(d->msg, SOUP_STATUS_BAD_REQUEST, d->result.error());
          }
          soup_server_message_unpause(d->msg);
          return G_SOURCE_REMOVE;
        },
        done,
        [](gpointer data) {
          auto* d = static_cast<Done*>(data);
          g_object_unref(d->msg);
          delete d;
        });
  };
  if (!invoke_handler(ctx, std::move(request), finish)) {
    respond_json_string(msg, SOUP_STATUS_NOT_FOUND, command_not_found_text(name));
    soup_server_message_unpause(msg);
    g_object_unref(msg);
  }
}

// The printed address's code, traded once for a session secret of the page that presents it.
void handle_session(Server& s, SoupServerMessage* msg) {
  if (std::strcmp(soup_server_message_get_method(msg), "POST") != 0) {
    respond_json_string(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "Use POST for commands.");
    return;
  }
  auto session = s.access->exchange(header_value(msg, "X-Quillbee-Code"));
  if (!session) {
    respond_json_string(msg, SOUP_STATUS_FORBIDDEN, kSpentAddressText);
    return;
  }
  // Spent: the page that led here holds nothing worth keeping.
  if (s.address_page) {
    std::error_code ec;
    std::filesystem::remove(*s.address_page, ec);
  }
  respond(msg, SOUP_STATUS_OK, "application/json", Json{{"session", *session}}.dump());
}

void stream_finished(SoupServerMessage* msg, gpointer user) {
  static_cast<Server*>(user)->streams.erase(msg);
}

void handle_events(Server& s, SoupServerMessage* msg) {
  if (!token_in_query(s, msg)) {
    respond_json_string(msg, SOUP_STATUS_FORBIDDEN, "Forbidden");
    return;
  }
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  auto* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_set_content_type(headers, "text/event-stream", nullptr);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
  SoupMessageBody* body = soup_server_message_get_response_body(msg);
  soup_message_body_set_accumulate(body, FALSE);
  static const char hello[] = ": connected\n\n";
  soup_message_body_append(body, SOUP_MEMORY_STATIC, hello, sizeof hello - 1);
  s.streams.insert(msg);
  g_signal_connect(msg, "finished", G_CALLBACK(stream_finished), &s);
}

void broadcast(Server& s, const std::string& chunk) {
  for (SoupServerMessage* msg : s.streams) {
    SoupMessageBody* body = soup_server_message_get_response_body(msg);
    soup_message_body_append(body, SOUP_MEMORY_COPY, chunk.data(), chunk.size());
    soup_server_message_unpause(msg);
  }
}

// The page's policy with this shell's own forms of the preview and channel sources: previews
// under /preview/ on either loopback spelling, commands and events on the page's own origin.
std::string headless_policy(const Server& s) {
  PolicySources sources = default_policy_sources();
  const std::string port = std::to_string(s.port);
  sources.preview = {"http://127.0.0.1:" + port + "/preview/", "http://localhost:" + port + "/preview/"};
  sources.command = {};
  return content_security_policy(sources);
}

void handle_preview(Server& s, SoupServerMessage* msg) {
  const char* method = soup_server_message_get_method(msg);
  if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
    respond_json_string(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "Method not allowed");
    return;
  }
  if (!token_in_query(s, msg)) {
    respond_json_string(msg, SOUP_STATUS_FORBIDDEN, "Forbidden");
    return;
  }
  const char* raw_path = g_uri_get_path(soup_server_message_get_uri(msg));
  const char* url_path = raw_path + std::strlen("/preview");
  auto target = resolve_preview(s.state->paths().materials_dir, url_path);
  GMappedFile* mapped = target ? g_mapped_file_new(target->path.c_str(), FALSE, nullptr) : nullptr;
  if (!mapped) {
    respond(msg, SOUP_STATUS_NOT_FOUND, "text/plain; charset=utf-8",
            target ? "Not found" : preview_refusal(s.state->paths().materials_dir, url_path));
    return;
  }
  GBytes* bytes = g_mapped_file_get_bytes(mapped);
  g_mapped_file_unref(mapped);
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  auto* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Cache-Control", "no-cache");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  if (auto policy = preview_policy(target->mime); !policy.empty())
    soup_message_headers_replace(headers, "Content-Security-Policy", std::string(policy).c_str());
  soup_message_headers_set_content_type(headers, target->mime.c_str(), nullptr);
  soup_message_body_append_bytes(soup_server_message_get_response_body(msg), bytes);
  g_bytes_unref(bytes);
}

void handle_asset(Server& s, SoupServerMessage* msg, const char* path) {
  const char* method = soup_server_message_get_method(msg);
  if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
    respond_json_string(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "Method not allowed");
    return;
  }
  auto page = find_page_asset(path);
  if (!page) {
    respond(msg, SOUP_STATUS_NOT_FOUND, "text/plain; charset=utf-8", "Not found");
    return;
  }
  respond(msg, SOUP_STATUS_OK, page->mime.c_str(), page->body);
  auto* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Cache-Control", std::string(asset_cache_control(path)).c_str());
  if (page->is_html)
    soup_message_headers_replace(headers, "Content-Security-Policy", headless_policy(s).c_str());
}

void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer user) {
  Server& s = *static_cast<Server*>(user);
  // Already answered before its body was read.
  if (soup_server_message_get_status(msg) != 0) return;
  if (!host_allowed(s, msg) || !origin_allowed(s, msg)) {
    respond_json_string(msg, SOUP_STATUS_FORBIDDEN, "Forbidden");
    return;
  }
  if (g_str_has_prefix(path, "/ipc/")) return handle_ipc(s, msg, path);
  if (std::strcmp(path, "/session") == 0) return handle_session(s, msg);
  if (std::strcmp(path, "/events") == 0) return handle_events(s, msg);
  if (g_str_has_prefix(path, "/preview/")) return handle_preview(s, msg);
  handle_asset(s, msg, path);
}

// libsoup 3.2 never notices a client closing an idle keep-alive connection: the
// socket stays in CLOSE-WAIT for ever and keeps its descriptor, so ordinary use
// (a page load, a poll, a refused request) slowly exhausts the process's limit
// and then the shell stops answering. Ending every connection after its reply
// leaves nothing behind for that fault to keep; on loopback a new connection
// per request costs a fraction of a millisecond. Set when the request starts,
// so that every reply carries it, the library's own error replies included.
void close_after_reply(SoupServer*, SoupServerMessage* msg, gpointer) {
  auto* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Connection", "close");
  soup_message_headers_replace(headers, "Referrer-Policy", "no-referrer");
}

// A fresh one-time code, printed with the redirect page that carries it; the
// code printed before stops working. The first is printed as the ready line.
void print_address(Server& s, bool first) {
  const std::string address =
      "http://127.0.0.1:" + std::to_string(s.port) + "/?access=" + s.access->issue_code();
  std::printf(first ? "listening on %s\n" : "fresh address: %s\n", address.c_str());
  if (auto folder = runtime_folder(std::getenv("XDG_RUNTIME_DIR")))
    s.address_page = write_address_page(*folder, s.port, address);
  if (s.address_page)
    std::printf("open it without a command line: file://%s\n", s.address_page->c_str());
  std::fflush(stdout);
}

gboolean on_fresh_address_signal(gpointer user) {
  print_address(*static_cast<Server*>(user), false);
  return G_SOURCE_CONTINUE;
}

// Enter in the shell's terminal asks for a fresh address; the end of the input stops listening.
gboolean on_terminal_line(gint fd, GIOCondition, gpointer user) {
  char buffer[256];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) return G_SOURCE_REMOVE;
  for (ssize_t i = 0; i < n; ++i)
    if (buffer[i] == '\n') print_address(*static_cast<Server*>(user), false);
  return G_SOURCE_CONTINUE;
}

gboolean on_signal(gpointer user) {
  g_main_loop_quit(static_cast<GMainLoop*>(user));
  return G_SOURCE_REMOVE;
}

gboolean keep_alive(gpointer user) {
  broadcast(*static_cast<Server*>(user), ": keep-alive\n\n");
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::string take_script_token_from_environment() {
  std::string token;
  if (const char* t = std::getenv("QUILLBEE_SHELL_TOKEN")) token = t;
  ::unsetenv("QUILLBEE_SHELL_TOKEN");
  return token;
}

int run_headless(AppState& state, Runtime& runtime, const HeadlessOptions& options) {
  auto s = std::make_unique<Server>();
  s->state = &state;
  s->runtime = &runtime;
  s->access = std::make_unique<ShellAccess>(options.script_token, random_hex_secret);
  s->loop = g_main_loop_new(nullptr, FALSE);
  Server* sp = s.get();
  s->events.add([sp](const std::string& name, const std::string& json) {
    broadcast(*sp, "event: " + name + "\ndata: " + json + "\n\n");
  });

  auto scheduler = backup::start_backup_scheduler(state, s->events);

  SoupServer* server = soup_server_new("server-header", "Quillbee", nullptr);
  g_signal_connect(server, "request-started", G_CALLBACK(close_after_reply), nullptr);
  soup_server_add_early_handler(server, nullptr, screen_request, s.get(), nullptr);
  soup_server_add_handler(server, nullptr, handle, s.get(), nullptr);
  auto gate = ConnectionGate::listen(server, options.port, default_gate_limits());
  if (!gate) {
    std::fprintf(stderr, "Could not listen on %s\n", gate.error().c_str());
    return 1;
  }
  s->gate = std::move(gate).value();
  s->port = s->gate->port();

  g_unix_signal_add(SIGINT, on_signal, s->loop);
  g_unix_signal_add(SIGTERM, on_signal, s->loop);
  g_unix_signal_add(SIGUSR1, on_fresh_address_signal, s.get());
  if (isatty(STDIN_FILENO))
    g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_terminal_line,
                  s.get());
  g_timeout_add_seconds(15, keep_alive, s.get());

  print_address(*s, true);
  g_main_loop_run(s->loop);
  if (s->address_page) {
    std::error_code ec;
    std::filesystem::remove(*s->address_page, ec);
  }

  scheduler->stop();
  on_exit(state);
  s->gate.reset();
  soup_server_disconnect(server);
  g_object_unref(server);
  return 0;
}

}  // namespace quillbee::shell
