// Closing the window without losing the page's last edits. An editor saves a moment after each
// change; closing inside that moment would drop the change. So every way of closing (the close
// button, Ctrl+Q, a signal, a driver closing the view) first asks the page to write what it still
// holds, and the window goes when the page answers or when kCloseWaitMs pass, whichever is first.
#include "shell/window/startup_trace.h"
#include "shell/window/window_app.h"

namespace quillbee::shell::window {
namespace {

// The page defines this function once it runs (web/src/shell/closeHook.ts); it resolves once every
// pending save has been written or has failed. A page that has not defined it (still loading, or
// the recovery screen) has nothing to save.
constexpr const char* kSettleScript =
    "const settle = window.__quillbeeBeforeClose;"
    "return typeof settle === 'function' ? Promise.resolve(settle()).then(() => true) : false;";

void close_now(WindowApp& app) {
  if (app.close_wait) {
    g_source_remove(app.close_wait);
    app.close_wait = 0;
  }
  // Destroying the window ends the main loop (its "destroy" handler); the exit hook runs after.
  if (app.window) gtk_widget_destroy(GTK_WIDGET(app.window));
}

void apply(WindowApp& app, CloseStep step);

void on_page_settled(GObject* view, GAsyncResult* result, gpointer user) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) g_object_unref(value);
  // A page that failed to answer is not waited for any longer than one that answered.
  if (error) {
    if (trace::enabled()) trace::mark("close-page-failed", error->message);
    g_error_free(error);
  }
  auto& app = *static_cast<WindowApp*>(user);
  trace::mark("close-page-settled");
  apply(app, app.closing.page_answered());
}

gboolean on_wait_over(gpointer user) {
  auto& app = *static_cast<WindowApp*>(user);
  app.close_wait = 0;
  trace::mark("close-wait-over");
  apply(app, app.closing.wait_over());
  return G_SOURCE_REMOVE;
}

void ask_page(WindowApp& app) {
  if (!app.view) return apply(app, app.closing.page_answered());
  app.close_wait = g_timeout_add(kCloseWaitMs, on_wait_over, &app);
  webkit_web_view_call_async_javascript_function(app.view, kSettleScript, -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_page_settled, &app);
}

void apply(WindowApp& app, CloseStep step) {
  switch (step) {
    case CloseStep::ask_page:
      return ask_page(app);
    case CloseStep::close:
      return close_now(app);
    case CloseStep::none:
      return;
  }
}

}  // namespace

void request_close(WindowApp& app, CloseRequest who) { apply(app, app.closing.request(who)); }

}  // namespace quillbee::shell::window
