// What the pieces of the window share: the state, the runtime, the window and its view, and the
// native facilities the page may use.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "commands/app_state.h"
#include "lib/runtime.h"
#include "platform/dialogs.h"
#include "platform/notifications.h"
#include "shell/event_hub.h"
#include "shell/window/close_sequence.h"

namespace quillbee::shell::window {

// The latest mouse press on the page, from which a window drag starts.
struct PointerPress {
  guint button = 0;
  gdouble x_root = 0;
  gdouble y_root = 0;
  guint32 time = 0;
};

struct WindowApp {
  AppState* state = nullptr;
  Runtime* runtime = nullptr;
  bool automation = false;
  EventHub events;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  PointerPress last_press;
  gboolean system_prefers_dark = FALSE;
  std::shared_ptr<platform::Notifier> notifier;
  std::unique_ptr<platform::FileDialogs> dialogs;
  CloseSequence closing;
  guint close_wait = 0;  // the timer that ends the wait for the page's saves
  guint show_fallback = 0;  // the timer that shows the window when its page is slow to commit
};

// The asset, command-channel and file-preview schemes, registered on the view's context.
void register_schemes(WebKitWebContext* context, WindowApp& app);

// The page's window facilities (theme, drag, dialogs, notifications) as script messages, and the
// native events sent to the page.
void connect_page_bridge(WebKitUserContentManager* content, WindowApp& app);

// Closes the window the way `who` asked: the page first finishes its saves (for at most
// kCloseWaitMs), then the window goes and the main loop ends.
void request_close(WindowApp& app, CloseRequest who);

// Names the desktop's interface font for the view's pages (their `--desktop-font`), and again when
// the desktop's font setting changes.
void name_desktop_font(WebKitWebView* view);

// Makes the icon the program carries (window_icon.h) the icon of every window it opens.
void set_default_window_icon();

// With the start-up trace on, marks the view's first load and the page's first paint.
void watch_startup(WebKitWebContext* context, WebKitWebView* view);

// GtkFileChooserNative dialogs over the window.
std::unique_ptr<platform::FileDialogs> gtk_file_dialogs(GtkWindow* parent);

}  // namespace quillbee::shell::window
