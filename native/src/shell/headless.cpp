// HTTP transport of the command channel. Contract:
//   POST /ipc/<command>  X-Quillbee-Token; JSON body or application/octet-stream
//     200 reply (JSON or bytes) · 400 failure text as a JSON string ·
//     404 "Command {name} not found" · 403 bad token or foreign Origin
//   GET /events?token=   text/event-stream of native events
//   GET /preview/<path>?token=  a stored material from the Materials folder (as the window's
//     file-preview scheme serves it)
//   GET /…               the embedded interface (app.html at /)
#include "shell/headless.h"

#include <glib-unix.h>
#include <libsoup/soup.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "app/startup.h"
#include "backup/scheduler.h"
#include "commands/dispatcher.h"
#include "shell/event_hub.h"
#include "shell/assets.h"
#include "shell/page_assets.h"
#include "shell/window/preview_files.h"

namespace quillbee::shell {
namespace {

struct Server {
  AppState* state;
  Runtime* runtime;
  EventHub events;
  std::string token;
  int port = 0;
  std::set<SoupServerMessage*> streams;
  GMainLoop* loop = nullptr;
};

bool constant_time_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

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

// The request body in one buffer of its final size: a large body arrives in many chunks, and
// joining them twice (flatten, then copy) would hold the file three times.
std::string request_body(SoupServerMessage* msg) {
  SoupMessageBody* body = soup_server_message_get_request_body(msg);
  std::string out;
  if (body->length > 0) out.reserve(static_cast<size_t>(body->length));
  for (goffset at = 0;;) {
    GBytes* chunk = soup_message_body_get_chunk(body, at);
    if (!chunk) break;
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    if (size == 0) {
      g_bytes_unref(chunk);
      break;
    }
    out.append(data, size);
    at += static_cast<goffset>(size);
    g_bytes_unref(chunk);
  }
  return out;
}

void respond_json_string(SoupServerMessage* msg, guint status, const std::string& text) {
  respond(msg, status, "application/json", Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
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

void handle_ipc(Server& s, SoupServerMessage* msg, const char* path) {
  if (std::strcmp(soup_server_message_get_method(msg), "POST") != 0) {
    respond_json_string(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "Use POST for commands.");
    return;
  }
  auto* headers = soup_server_message_get_request_headers(msg);
  const char* token = soup_message_headers_get_one(headers, "X-Quillbee-Token");
  if (!token || !constant_time_equal(token, s.token)) {
    respond_json_string(msg, SOUP_STATUS_FORBIDDEN, "Forbidden");
    return;
  }
  CommandRequest request;
  request.name = path + std::strlen("/ipc/");
  const char* type = soup_message_headers_get_content_type(headers, nullptr);
  request.bytes_body = type && std::strcmp(type, "application/octet-stream") == 0;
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

void stream_finished(SoupServerMessage* msg, gpointer user) {
  static_cast<Server*>(user)->streams.erase(msg);
}

void handle_events(Server& s, SoupServerMessage* msg) {
  if (!constant_time_equal(query_value(msg, "token"), s.token)) {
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
  // Pictures and frames cannot send headers, so previews carry the token in the address.
  if (!constant_time_equal(query_value(msg, "token"), s.token)) {
    respond_json_string(msg, SOUP_STATUS_FORBIDDEN, "Forbidden");
    return;
  }
  const char* raw_path = g_uri_get_path(soup_server_message_get_uri(msg));
  auto target = resolve_preview(s.state->paths().materials_dir, raw_path + std::strlen("/preview"));
  GMappedFile* mapped = target ? g_mapped_file_new(target->path.c_str(), FALSE, nullptr) : nullptr;
  if (!mapped) {
    respond(msg, SOUP_STATUS_NOT_FOUND, "text/plain; charset=utf-8", "Not found");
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
  if (!host_allowed(s, msg) || !origin_allowed(s, msg)) {
    respond_json_string(msg, SOUP_STATUS_FORBIDDEN, "Forbidden");
    return;
  }
  if (g_str_has_prefix(path, "/ipc/")) return handle_ipc(s, msg, path);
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
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Connection",
                               "close");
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

std::string shell_token_from_environment() {
  if (const char* t = std::getenv("QUILLBEE_SHELL_TOKEN"); t && *t) return t;
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) std::abort();
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

int run_headless(AppState& state, Runtime& runtime, const HeadlessOptions& options) {
  auto s = std::make_unique<Server>();
  s->state = &state;
  s->runtime = &runtime;
  s->token = options.token;
  s->loop = g_main_loop_new(nullptr, FALSE);
  Server* sp = s.get();
  s->events.add([sp](const std::string& name, const std::string& json) {
    broadcast(*sp, "event: " + name + "\ndata: " + json + "\n\n");
  });

  auto scheduler = backup::start_backup_scheduler(state, s->events);

  SoupServer* server = soup_server_new("server-header", "Quillbee", nullptr);
  g_signal_connect(server, "request-started", G_CALLBACK(close_after_reply), nullptr);
  soup_server_add_handler(server, nullptr, handle, s.get(), nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server, options.port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::fprintf(stderr, "Could not listen on 127.0.0.1:%d: %s\n", options.port, error->message);
    g_error_free(error);
    return 1;
  }
  GSList* uris = soup_server_get_uris(server);
  s->port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : options.port;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  g_unix_signal_add(SIGINT, on_signal, s->loop);
  g_unix_signal_add(SIGTERM, on_signal, s->loop);
  g_timeout_add_seconds(15, keep_alive, s.get());

  std::printf("listening on http://127.0.0.1:%d/?token=%s\n", s->port, s->token.c_str());
  std::fflush(stdout);
  g_main_loop_run(s->loop);

  scheduler->stop();
  on_exit(state);
  soup_server_disconnect(server);
  g_object_unref(server);
  return 0;
}

}  // namespace quillbee::shell
