// The window facilities the page may use, over one script-message channel "quillbee": each message
// is JSON text {op, …} and each answer JSON text. Exactly these operations exist: set the window
// theme, start a window drag, open and save dialogs, notification permission and sending. Nothing
// here reads files, runs programs or makes requests for the page.
#include <string>

#include "lib/json.h"
#include "shell/window/channel_rules.h"
#include "shell/window/window_app.h"

namespace quillbee::shell::window {
namespace {

constexpr const char* kChannel = "quillbee";

// A reply that may come later; holds the JavaScript context it answers into.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    JSCValue* result = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, result);
    g_object_unref(result);
  }
  void refuse(const std::string& text) {
    webkit_script_message_reply_return_error_message(reply_, text.c_str());
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// Runs `work` on a worker and answers with its value back on the main loop.
template <class Work>
void answer_from_worker(WindowApp& app, std::shared_ptr<PendingReply> reply, Work work) {
  app.runtime->spawn([reply = std::move(reply), work = std::move(work)]() mutable {
    struct Done {
      std::shared_ptr<PendingReply> reply;
      Json value;
    };
    auto* done = new Done{std::move(reply), work()};
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* d = static_cast<Done*>(data);
          d->reply->answer(d->value);
          return G_SOURCE_REMOVE;
        },
        done, [](gpointer data) { delete static_cast<Done*>(data); });
  });
}

void set_theme(WindowApp& app, const Json& message) {
  auto it = message.find("theme");
  gboolean dark = app.system_prefers_dark;
  if (it != message.end() && it->is_string()) {
    if (*it == "dark") dark = TRUE;
    else if (*it == "light") dark = FALSE;
  }
  // The view follows the toolkit's preference, so the page's prefers-color-scheme changes with it.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

void start_drag(WindowApp& app) {
  const PointerPress& press = app.last_press;
  // Only the primary button drags, and only while it is still held (a release clears the press).
  if (press.button != GDK_BUTTON_PRIMARY) return;
  gtk_window_begin_move_drag(app.window, static_cast<gint>(press.button),
                             static_cast<gint>(press.x_root), static_cast<gint>(press.y_root),
                             press.time);
}

void show_dialog(WindowApp& app, const Json& message, std::shared_ptr<PendingReply> reply) {
  auto request = platform::parse_file_dialog_request(message);
  if (!request) return reply->refuse(request.error());
  app.dialogs->show(*request, [reply](std::vector<std::string> paths) {
    Json list = Json::array();
    for (auto& p : paths) list.push_back(std::move(p));
    reply->answer(list);
  });
}

void handle(WindowApp& app, const Json& message, std::shared_ptr<PendingReply> reply) {
  const std::string op = message.is_object() && message.contains("op") && message["op"].is_string()
                             ? message["op"].get<std::string>()
                             : std::string();
  if (op == "theme") {
    set_theme(app, message);
    return reply->answer(nullptr);
  }
  if (op == "drag") {
    start_drag(app);
    return reply->answer(nullptr);
  }
  if (op == "dialog") return show_dialog(app, message, std::move(reply));
  if (op == "notification-permission") {
    auto notifier = app.notifier;
    return answer_from_worker(app, std::move(reply), [notifier] {
      return Json(notifier->available() ? "granted" : "default");
    });
  }
  if (op == "notification-request") {
    // Linux asks no permission of its own: the answer is whether a service can show them.
    auto notifier = app.notifier;
    return answer_from_worker(app, std::move(reply), [notifier] {
      return Json(notifier->available() ? "granted" : "denied");
    });
  }
  if (op == "notify") {
    auto title = message.value("title", Json()), body = message.value("body", Json());
    if (!title.is_string() || !(body.is_string() || body.is_null()))
      return reply->refuse("The notification request is not valid.");
    auto notifier = app.notifier;
    return answer_from_worker(
        app, std::move(reply),
        [notifier, t = title.get<std::string>(), b = body.is_string() ? body.get<std::string>() : ""] {
          notifier->send(t, b);
          return Json(nullptr);
        });
  }
  reply->refuse("The window does not offer “" + op + "”.");
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer user) {
  auto& app = *static_cast<WindowApp*>(user);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  if (!jsc_value_is_string(value)) {
    pending->refuse("The window expects its messages as JSON text.");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  Json message = Json::parse(text, nullptr, false);
  g_free(text);
  if (message.is_discarded()) {
    pending->refuse("The window expects its messages as JSON text.");
    return TRUE;
  }
  handle(app, message, std::move(pending));
  return TRUE;
}

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer user) {
  auto& app = *static_cast<WindowApp*>(user);
  if (event->type == GDK_BUTTON_PRESS)
    app.last_press = {event->button, event->x_root, event->y_root, event->time};
  return FALSE;  // the page gets the press as always
}

gboolean on_release(GtkWidget*, GdkEventButton*, gpointer user) {
  static_cast<WindowApp*>(user)->last_press = {};
  return FALSE;
}

}  // namespace

void connect_page_bridge(WebKitUserContentManager* content, WindowApp& app) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::quillbee",
                   G_CALLBACK(on_message), &app);
  g_signal_connect(app.view, "button-press-event", G_CALLBACK(on_press), &app);
  g_signal_connect(app.view, "button-release-event", G_CALLBACK(on_release), &app);

  // Events run on the main loop; once the window is gone (while the program ends) they are dropped.
  WindowApp* shared = &app;
  app.events.add([shared](const std::string& name, const std::string& json) {
    if (!shared->view) return;
    const std::string script = event_script(name, json);
    webkit_web_view_evaluate_javascript(shared->view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

}  // namespace quillbee::shell::window
