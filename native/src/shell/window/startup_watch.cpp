// While the start-up trace is on: the steps of the view's first load, and the moments the page
// first painted and first showed the application (reported by a script the trace runs in it).
#include <string>

#include "lib/json.h"
#include "shell/window/startup_trace.h"
#include "shell/window/window_app.h"

namespace quillbee::shell::window {
namespace {

// Resolves to {"paint": ms, "shown": ms, "rendered": ms} on the wall clock (ms since 1970): the
// browser's first contentful paint; the first frame with the application on screen, which is the
// frame app.html paints before its script runs when the page shows it, else the first frame after
// the page's root got content; and the first frame after the root got content (the script's own
// first render, which replaces the painted frame). Each is null when it did not happen within 15 s.
constexpr const char* kPaintScript = R"js(
return new Promise((done) => {
  const origin = performance.timeOrigin;
  const result = { paint: null, shown: null, rendered: null, steps: [] };
  const answer = () => {
    // The document's own steps and the page's marks of its start-up, on the same clock.
    const [nav] = performance.getEntriesByType("navigation");
    if (nav) {
      result.steps.push(["page-response-end", origin + nav.responseEnd]);
      result.steps.push(["page-dom-interactive", origin + nav.domInteractive]);
      result.steps.push(["page-dom-content-loaded", origin + nav.domContentLoadedEventEnd]);
    }
    for (const mark of performance.getEntriesByType("mark"))
      if (mark.name.startsWith("quillbee:")) result.steps.push([mark.name.slice(9), origin + mark.startTime]);
    done(JSON.stringify(result));
  };
  const timer = setTimeout(answer, 15000);
  const finish = () => {
    if (result.paint !== null && result.shown !== null && result.rendered !== null) { clearTimeout(timer); answer(); }
  };
  if ((PerformanceObserver.supportedEntryTypes || []).includes("paint")) {
    new PerformanceObserver((list, observer) => {
      for (const entry of list.getEntries()) {
        if (entry.name !== "first-contentful-paint") continue;
        result.paint = origin + entry.startTime;
        observer.disconnect();
        finish();
      }
    }).observe({ type: "paint", buffered: true });
  } else {
    result.paint = -1;
  }
  const rendered = () => (document.getElementById("root")?.childElementCount ?? 0) > 0;
  const framed = () => {
    // Shown once the style sheet that places it has loaded and the page has not hidden it.
    const frame = document.querySelector(".start-frame");
    const style = frame && getComputedStyle(frame);
    return style !== null && style.position === "fixed" && style.display !== "none";
  };
  // Looked at in every frame, before that frame is drawn: the first frame that finds the
  // application (or its painted frame) is the first that shows it.
  const look = () => {
    const now = origin + performance.now();
    if (result.shown === null && (framed() || rendered())) result.shown = now;
    if (result.rendered === null && rendered()) result.rendered = now;
    if (result.shown === null || result.rendered === null) requestAnimationFrame(look);
    else finish();
  };
  requestAnimationFrame(look);
});
)js";

void on_paint_reported(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    trace::mark("page-report-failed", error ? error->message : "");
    if (error) g_error_free(error);
    return;
  }
  char* text = jsc_value_to_string(value);
  g_object_unref(value);
  const Json report = Json::parse(text ? text : "", nullptr, false);
  g_free(text);
  if (!report.is_object()) return;
  auto at = [&](const char* key, const char* step) {
    auto it = report.find(key);
    if (it == report.end() || !it->is_number()) return trace::mark(step, "(not reported)");
    if (it->get<double>() < 0) return trace::mark(step, "(not supported)");
    trace::mark_at_epoch(step, it->get<double>());
  };
  at("paint", "first-paint");
  at("shown", "app-shown");
  at("rendered", "app-rendered");
  for (const Json& step : report.value("steps", Json::array())) {
    if (!step.is_array() || step.size() != 2 || !step[0].is_string() || !step[1].is_number())
      continue;
    trace::mark_at_epoch(step[0].get<std::string>(), step[1].get<double>());
  }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      return trace::mark_once("load-started");
    case WEBKIT_LOAD_COMMITTED:
      trace::mark_once("load-committed");
      webkit_web_view_call_async_javascript_function(view, kPaintScript, -1, nullptr, nullptr,
                                                     nullptr, nullptr, on_paint_reported, nullptr);
      // One report is enough: the trace is about the first load.
      g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed),
                                           nullptr);
      return;
    default:
      return;
  }
}

void on_web_process_starting(WebKitWebContext*, gpointer) { trace::mark_once("web-process-launch"); }

void on_load_finished(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) trace::mark_once("load-finished");
}

}  // namespace

void watch_startup(WebKitWebContext* context, WebKitWebView* view) {
  if (!trace::enabled()) return;
  g_signal_connect(context, "initialize-web-extensions",
                   G_CALLBACK(on_web_process_starting), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_finished), nullptr);
}

}  // namespace quillbee::shell::window
