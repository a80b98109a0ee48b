// The window's three schemes. Handlers run on the GTK main thread; an asynchronous command
// finishes its request later, back on the main loop, holding a reference on it until then.
//   quillbee://localhost/…       the embedded interface, with the content security policy on pages
//   ipc://localhost/<command>    the command channel, for the window's own page only
//   quillbee-file://localhost/…  stored materials, from the Materials folder only
#include <libsoup/soup.h>

#include <cstring>
#include <string>

#include "commands/dispatcher.h"
#include "shell/assets.h"
#include "shell/page_assets.h"
#include "shell/window/channel_rules.h"
#include "shell/window/preview_files.h"
#include "shell/window/startup_trace.h"
#include "shell/window/window_app.h"

namespace quillbee::shell::window {
namespace {

struct Header {
  const char* name;
  std::string value;
};

// Every header goes into one set: the scheme response drops whatever is not in it, the type too.
void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type,
            GInputStream* body, gint64 length, std::initializer_list<Header> extra) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  for (const Header& h : extra) soup_message_headers_replace(headers, h.name, h.value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void finish_bytes(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                  std::string body, std::initializer_list<Header> extra) {
  const gint64 length = static_cast<gint64>(body.size());
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); },
                                             owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  finish(request, status, content_type, stream, length, extra);
  g_object_unref(stream);
}

void finish_text(WebKitURISchemeRequest* request, int status, const char* text) {
  finish_bytes(request, status, "text/plain; charset=utf-8", text, {{"Cache-Control", "no-store"}});
}

bool method_is(WebKitURISchemeRequest* request, std::initializer_list<const char*> methods) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Requests that carry no method are the view's own loads, which are GETs.
  if (!method) method = "GET";
  for (const char* m : methods)
    if (std::strcmp(method, m) == 0) return true;
  return false;
}

bool on_local_host(WebKitURISchemeRequest* request) {
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* host = g_uri_get_host(uri);
  const bool local = host && kLocalHost == host;
  g_uri_unref(uri);
  return local;
}

// quillbee://localhost/… ------------------------------------------------------------------------

void on_asset(WebKitURISchemeRequest* request, gpointer) {
  if (!on_local_host(request)) return finish_text(request, 404, "Not found");
  if (!method_is(request, {"GET", "HEAD"})) return finish_text(request, 405, "Method not allowed");
  const char* path = webkit_uri_scheme_request_get_path(request);
  const gint64 started = trace::enabled() ? g_get_monotonic_time() : 0;
  auto page = find_page_asset(path);
  if (!page) return finish_text(request, 404, "Not found");
  if (trace::enabled()) {
    char detail[64];
    std::snprintf(detail, sizeof detail, " (%zu bytes, %.2f ms to decompress)", page->body.size(),
                  static_cast<double>(g_get_monotonic_time() - started) / 1000.0);
    trace::mark_once("first-asset-served", path);
    trace::mark("asset-served", std::string(path) + detail);
  }
  if (page->is_html) {
    finish_bytes(request, 200, page->mime, std::move(page->body),
                 {{"Cache-Control", "no-cache"},
                  {"Content-Security-Policy", page_security_policy()}});
  } else {
    finish_bytes(request, 200, page->mime, std::move(page->body),
                 {{"Cache-Control", std::string(asset_cache_control(path))}});
  }
}

// ipc://localhost/<command> ----------------------------------------------------------------------

std::string read_body(WebKitURISchemeRequest* request, SoupMessageHeaders* headers) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  // Sized once when the length is announced: a whole database file for sync would otherwise be
  // regrown (and copied) many times on its way in.
  if (headers) body.reserve(static_cast<size_t>(soup_message_headers_get_content_length(headers)));
  char chunk[64 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    body.append(chunk, static_cast<size_t>(n));
  }
  g_object_unref(stream);
  return body;
}

void finish_channel(WebKitURISchemeRequest* request, ChannelAnswer&& answer) {
  // The page's origin is the only one named: WebKit hands the answer to no other.
  finish_bytes(request, answer.status, answer.content_type, std::move(answer.body),
               {{"Access-Control-Allow-Origin", app_origin()},
                {"Vary", "Origin"},
                {"Cache-Control", "no-store"}});
}

void on_command(WebKitURISchemeRequest* request, gpointer user) {
  auto& app = *static_cast<WindowApp*>(user);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  // Checked before anything runs: WebKit only reports a refused cross-origin answer to the page
  // after the handler is done, so the refusal has to happen here.
  if (!is_app_origin(origin)) return finish_text(request, 403, "Forbidden");
  if (!method_is(request, {"POST"})) {
    return finish_channel(request, text_answer(405, "Use POST for commands."));
  }

  CommandRequest command;
  command.name = command_from_path(webkit_uri_scheme_request_get_path(request));
  const char* type = headers ? soup_message_headers_get_content_type(headers, nullptr) : nullptr;
  command.bytes_body = type && std::strcmp(type, "application/octet-stream") == 0;
  command.body = read_body(request, headers);
  const std::string name = command.name;
  trace::mark_once("first-command-received", name);

  g_object_ref(request);
  auto respond = [request](CommandResult result) {
    struct Done {
      WebKitURISchemeRequest* request;
      ChannelAnswer answer;
    };
    auto* done = new Done{request, command_answer(std::move(result))};
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* d = static_cast<Done*>(data);
          finish_channel(d->request, std::move(d->answer));
          if (trace::enabled())
            trace::mark_once("first-command-answered",
                             command_from_path(webkit_uri_scheme_request_get_path(d->request)));
          return G_SOURCE_REMOVE;
        },
        done,
        [](gpointer data) {
          auto* d = static_cast<Done*>(data);
          g_object_unref(d->request);
          delete d;
        });
  };
  CommandContext ctx{*app.state, *app.runtime, app.events};
  if (!invoke_handler(ctx, std::move(command), respond)) {
    finish_channel(request, text_answer(404, command_not_found_text(name)));
    g_object_unref(request);
  }
}

// quillbee-file://localhost/… ----------------------------------------------------------------------

void on_preview(WebKitURISchemeRequest* request, gpointer user) {
  auto& app = *static_cast<WindowApp*>(user);
  if (!on_local_host(request) || !method_is(request, {"GET", "HEAD"}))
    return finish_text(request, 404, "Not found");
  const char* url_path = webkit_uri_scheme_request_get_path(request);
  auto target = resolve_preview(app.state->paths().materials_dir, url_path);
  if (!target)
    return finish_text(request, 404, preview_refusal(app.state->paths().materials_dir, url_path));

  GFile* file = g_file_new_for_path(target->path.c_str());
  GFileInfo* info =
      g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS,
                        nullptr, nullptr);
  GFileInputStream* stream = info ? g_file_read(file, nullptr, nullptr) : nullptr;
  if (!stream) {
    if (info) g_object_unref(info);
    g_object_unref(file);
    return finish_text(request, 404, "Not found");
  }
  const std::string_view policy = preview_policy(target->mime);
  if (policy.empty()) {
    finish(request, 200, target->mime, G_INPUT_STREAM(stream), g_file_info_get_size(info),
           {{"Cache-Control", "no-cache"}});
  } else {
    finish(request, 200, target->mime, G_INPUT_STREAM(stream), g_file_info_get_size(info),
           {{"Cache-Control", "no-cache"}, {"Content-Security-Policy", std::string(policy)}});
  }
  g_object_unref(stream);
  g_object_unref(info);
  g_object_unref(file);
}

}  // namespace

void register_schemes(WebKitWebContext* context, WindowApp& app) {
  const std::string asset(kAssetScheme), command(kCommandScheme), preview(kPreviewScheme);
  webkit_web_context_register_uri_scheme(context, asset.c_str(), on_asset, &app, nullptr);
  webkit_web_context_register_uri_scheme(context, command.c_str(), on_command, &app, nullptr);
  webkit_web_context_register_uri_scheme(context, preview.c_str(), on_preview, &app, nullptr);

  // Secure schemes keep the page a secure context (Web Crypto, no mixed-content blocking between
  // them); the channel takes part in CORS so that only the app's origin gets its answers.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const std::string* scheme : {&asset, &command, &preview})
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme->c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, command.c_str());
}

}  // namespace quillbee::shell::window
