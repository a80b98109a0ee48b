// The one window "main": a GTK window with the system's own title bar around a web view that
// shows the embedded app page. The view may go nowhere but the app's own schemes, opens no other
// windows, downloads nothing and grants no browser permission.
#include "shell/window/window_shell.h"

#include <glib-unix.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/data_folder_claim.h"
#include "app/startup.h"
#include "backup/scheduler.h"
#include "build_info.h"
#include "lib/utf8.h"
#include "platform/private_files.h"
#include "shell/application_id.h"
#include "shell/assets.h"
#include "shell/scripts_ahead.h"
#include "shell/window/channel_rules.h"
#include "shell/window/startup_trace.h"
#include "shell/window/window_app.h"
#include "spotify_web/desktop_control.h"

namespace quillbee::shell {
namespace {

using window::WindowApp;

constexpr int kWidth = 1320;
constexpr int kHeight = 840;
constexpr int kMinWidth = 600;
constexpr int kMinHeight = 520;
// How long the window waits for its page's first document before it shows all the same.
constexpr guint kShowFallbackMs = 2000;
// How long a launch waits for a program that holds its data folder to let go: one that was just
// closed gives up the session bus before its exit hook has finished with the folder.
constexpr std::chrono::milliseconds kWaitForEndingHolder{3000};
// The name a WebDriver client asks for as its browserName.
constexpr const char* kProductName = "Quillbee";

std::string page_address() {
  return std::string(kAssetScheme) + "://" + std::string(window::kLocalHost) + "/app.html";
}

bool starts_with(const char* text, const std::string& prefix) {
  return text && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Where a frame of the view may go: the app's pages and stored materials, and empty documents.
bool allowed_address(const char* uri) {
  const std::string local = "://" + std::string(window::kLocalHost) + "/";
  return starts_with(uri, std::string(kAssetScheme) + local) ||
         starts_with(uri, std::string(kPreviewScheme) + local) ||
         g_strcmp0(uri, "about:blank") == 0 || g_strcmp0(uri, "about:srcdoc") == 0;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (allowed_address(uri)) webkit_policy_decision_use(decision);
      else webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // What the view cannot show would become a download: nothing is saved behind the user's back.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_mime_type_supported(response))
        webkit_policy_decision_use(decision);
      else webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // Camera, location, the browser's own notifications and the rest: the page has its own routes
  // (the window's notifications) or no need.
  webkit_permission_request_deny(request);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The page asks its questions in its own overlays and never opens a script dialog; a dialog in
// the window can only come from something else in it, such as a previewed PDF's own script
// (app.alert), whose text it chooses: a fake message in the program's own window. Every one is
// answered unseen as if dismissed (alert closed, confirm and prompt cancelled); a page that is
// leaving is let go, as it would be without a before-unload handler.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  return TRUE;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // The page comes back once; a page that keeps failing right away is left as it is.
  static gint64 last_reload = 0;
  const gint64 now = g_get_monotonic_time();
  const bool again = last_reload != 0 && now - last_reload < 10 * G_USEC_PER_SEC;
  std::fprintf(stderr, "The page's process ended (%s)%s.\n",
               reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory",
               again ? "" : "; reloading");
  if (again) return;
  last_reload = now;
  webkit_web_view_reload(view);
}

// A WebDriver session asks for a view; it gets the window's own.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer user) {
  return static_cast<WindowApp*>(user)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer user) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(kAppVersion, "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), user);
}

// The view asks to close: only a controlling WebDriver session may close the window that way.
void on_view_close(WebKitWebView*, gpointer user) {
  auto& app = *static_cast<WindowApp*>(user);
  if (app.automation) window::request_close(app, window::CloseRequest::page);
}

// The close button: the window stays until the page has saved (request_close destroys it).
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer user) {
  window::request_close(*static_cast<WindowApp*>(user), window::CloseRequest::window);
  return TRUE;
}

// Ctrl+Q quits, as the application's own shortcut; the page uses no Ctrl+Q of its own.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer user) {
  const GdkModifierType mods =
      static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  if (mods != GDK_CONTROL_MASK || (event->keyval != GDK_KEY_q && event->keyval != GDK_KEY_Q))
    return FALSE;
  window::request_close(*static_cast<WindowApp*>(user), window::CloseRequest::shortcut);
  return TRUE;
}

gboolean on_quit_signal(gpointer user) {
  window::request_close(*static_cast<WindowApp*>(user), window::CloseRequest::signal);
  return G_SOURCE_CONTINUE;
}

void on_window_destroyed(GtkWidget*, gpointer user) {
  auto& app = *static_cast<WindowApp*>(user);
  if (app.show_fallback) g_source_remove(app.show_fallback);
  app.show_fallback = 0;
  app.window = nullptr;
  app.view = nullptr;
  // The application ends with its last window.
}

// Without a GPU (no render node: a virtual machine, a remote display, a test display), WebKit
// would first try to share its frames with this process as GPU buffers, which means starting a
// software GL here, the slowest step of opening the window. Frames then travel in shared memory,
// as they would after that try fails; the page's compositing is the same either way. A choice the
// user made in the environment stands.
void share_frames_in_memory_without_gpu() {
  GDir* dri = g_dir_open("/dev/dri", 0, nullptr);
  bool render_node = false;
  if (dri) {
    while (const char* name = g_dir_read_name(dri))
      if (g_str_has_prefix(name, "renderD")) render_node = true;
    g_dir_close(dri);
  }
  if (!render_node) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

WebKitWebContext* make_context(WindowApp& app, const std::filesystem::path& data_dir) {
  // localStorage, IndexedDB and caches live in the data folder, so each data folder (each test run)
  // has its own and the user's data stays in one place.
  const std::string web_data = path_text(data_dir / "WebData");
  const std::string web_cache = path_text(data_dir / "WebData" / "Cache");
  // The web storage holds the account's session: made (or closed) 0700 before WebKit makes its
  // own folders in them as the umask says. A folder that cannot be made is WebKit's to report.
  for (const auto& folder : {data_dir / "WebData", data_dir / "WebData" / "Cache"})
    (void)platform::make_private_folder(folder);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", web_data.c_str(), "base-cache-directory", web_cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // The page's preloads (its first script's imports, fetched while the page is parsed) are kept in
  // the memory cache until the script asks for them; the document-viewer model has no such cache
  // and every preload was fetched, and decompressed, a second time.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  window::register_schemes(context, app);
  if (app.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
  }
  return context;
}

WebKitSettings* make_settings() {
  return webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
      "allow-top-navigation-to-data-urls", FALSE, "enable-back-forward-navigation-gestures", FALSE,
      nullptr);
}

// The view and its window, with the page already loading: the page's own process starts here, and
// everything else at start-up (opening the database included) happens while it does. Nothing the
// page asks is answered before the main loop runs.
void start_page(WindowApp& app, const std::filesystem::path& data_dir) {
  WebKitWebContext* context = make_context(app, data_dir);
  trace::mark("context-created");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = make_settings();
  // The focus timer chimes at a block's end with no click to start its audio: the page may play
  // sound on its own.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  app.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                          "user-content-manager", content, "settings", settings,
                                          "website-policies", policies,
                                          "is-controlled-by-automation", app.automation, nullptr));
  g_object_unref(policies);
  trace::mark("view-created");
  window::watch_startup(context, app.view);
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);

  app.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(app.window, kProductName);
  gtk_window_set_default_size(app.window, kWidth, kHeight);
  GdkGeometry hints{};
  hints.min_width = kMinWidth;
  hints.min_height = kMinHeight;
  gtk_window_set_geometry_hints(app.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_role(app.window, "main");
  gtk_container_add(GTK_CONTAINER(app.window), GTK_WIDGET(app.view));

  window::connect_page_bridge(webkit_web_view_get_user_content_manager(app.view), app);
  g_signal_connect(app.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(app.view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(app.view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(app.view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  g_signal_connect(app.view, "close", G_CALLBACK(on_view_close), &app);
  g_signal_connect(app.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   nullptr);

  webkit_web_view_load_uri(app.view, page_address().c_str());
  trace::mark("page-requested");
  // Looked up while the page's process starts: its first request waits for the main loop anyway.
  window::name_desktop_font(app.view);
}

void show_window(WindowApp& app) {
  if (app.show_fallback) g_source_remove(app.show_fallback);
  app.show_fallback = 0;
  if (!app.window || gtk_widget_get_visible(GTK_WIDGET(app.window))) return;
  gtk_widget_show_all(GTK_WIDGET(app.window));
  trace::mark("window-shown");
}

void on_first_document(WebKitWebView* view, WebKitLoadEvent event, gpointer user) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_first_document), user);
  show_window(*static_cast<WindowApp*>(user));
}

gboolean on_show_fallback(gpointer user) {
  auto& app = *static_cast<WindowApp*>(user);
  app.show_fallback = 0;
  if (app.view)
    g_signal_handlers_disconnect_by_func(app.view, reinterpret_cast<gpointer>(on_first_document),
                                         user);
  show_window(app);
  return G_SOURCE_REMOVE;
}

// The window appears once its page has its first document, not before. Until then the view has
// nothing to draw but its empty background, and without a GPU each full-size frame of it is
// composed in software on the main loop (tens of milliseconds at this size), the loop that serves
// the page its files: shown at once, the window held back its own page, and showed a blank frame
// for longer. A page that is slow to commit (or fails to) does not keep the window hidden.
void show_with_first_document(WindowApp& app) {
  g_signal_connect(app.view, "load-changed", G_CALLBACK(on_first_document), &app);
  app.show_fallback = g_timeout_add(kShowFallbackMs, on_show_fallback, &app);
}

// The rest of the window, once the application state exists: its native facilities, the ways of
// closing it, and showing it.
void finish_window(WindowApp& app) {
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               &app.system_prefers_dark, nullptr);
  app.notifier = platform::desktop_notifier();
  app.dialogs = window::gtk_file_dialogs(app.window);
  g_signal_connect(app.window, "delete-event", G_CALLBACK(on_delete), &app);
  g_signal_connect(app.window, "key-press-event", G_CALLBACK(on_key_press), &app);
  g_signal_connect(app.window, "destroy", G_CALLBACK(on_window_destroyed), &app);
  gtk_widget_grab_focus(GTK_WIDGET(app.view));
  show_with_first_document(app);
}

}  // namespace

bool window_available() {
  // Before the toolkit starts: the window's class ("Quillbee", the desktop entry's StartupWMClass)
  // is taken from the program's name then.
  g_set_prgname("quillbee");
  // Opens the display once; run_window uses the same toolkit state.
  return gtk_init_check(nullptr, nullptr);
}

namespace {

// One launch of the window. The first launch on a data folder is the application's primary
// instance and builds the window on "activate"; a later launch on the same folder (the same
// application id) only asks the primary, over the session bus, to activate again, which brings its
// window forward, and ends with status 0 without touching the folder.
struct Launch {
  std::filesystem::path data_dir;
  const SetupApp* setup = nullptr;
  WindowApp app;
  bool activated = false;
  int status = 0;
  std::optional<DataFolderClaim> claim;
  AppState* state = nullptr;
  std::unique_ptr<backup::SchedulerThread> scheduler;
  guint sigint = 0;
  guint sigterm = 0;
};

// The window, start-up and the scheduler, for the primary instance's first activation. The data
// folder is claimed first, before the page's storage or start-up touches it: a folder that another
// Quillbee (a headless shell, or a window that no session bus could reach) holds is refused.
void open_first_window(GtkApplication* application, Launch& launch) {
  WindowApp& app = launch.app;
  if (!launch.data_dir.empty()) {
    auto claim = claim_data_folder(launch.data_dir, kWaitForEndingHolder);
    if (!claim) {
      std::fprintf(stderr, "%s\n", claim.error().c_str());
      launch.status = 1;
      return;
    }
    launch.claim.emplace(std::move(claim).value());
  }
  // The page's storage lives in the data folder: make it first, as start-up would (with the same
  // modes), so that the page's process never creates it. A failure here is start-up's to report.
  if (!launch.data_dir.empty())
    (void)create_data_folders(DataPaths::from_data_dir(launch.data_dir));
  if (!launch.data_dir.empty()) start_page(app, launch.data_dir);
  AppState* started = (*launch.setup)();
  trace::mark("data-ready");
  if (!started || !app.window) {
    if (app.window) gtk_widget_destroy(GTK_WIDGET(app.window));
    launch.status = 1;
    return;
  }
  launch.state = started;
  app.state = started;
  gtk_window_set_application(app.window, application);
  finish_window(app);
  launch.scheduler = backup::start_backup_scheduler(*started, app.events);
  // Playing a link hands the focus to the player; bring the window back after.
  spotify::set_after_play_uri_hook([window = app.window] {
    g_idle_add(
        [](gpointer w) -> gboolean {
          gtk_window_present(GTK_WINDOW(w));
          return G_SOURCE_REMOVE;
        },
        window);
  });
  launch.sigint = g_unix_signal_add(SIGINT, on_quit_signal, &app);
  launch.sigterm = g_unix_signal_add(SIGTERM, on_quit_signal, &app);
}

void on_activate(GtkApplication* application, gpointer user) {
  auto& launch = *static_cast<Launch*>(user);
  if (launch.activated) {
    // Another launch on this data folder.
    if (launch.app.window) gtk_window_present(launch.app.window);
    return;
  }
  launch.activated = true;
  open_first_window(application, launch);
}

}  // namespace

int run_window(const std::filesystem::path& data_dir, const std::filesystem::path& default_data_dir,
               const SetupApp& setup, Runtime& runtime, bool automation) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "Could not open a display for the window.\n");
    return 1;
  }
  trace::mark("gtk-ready");
  // Done while the page's process launches, off the main loop that will serve the page.
  const ScriptsAhead scripts_ahead;
  g_set_application_name(kProductName);
  window::set_default_window_icon();
  share_frames_in_memory_without_gpu();

  Launch launch;
  launch.data_dir = data_dir;
  launch.setup = &setup;
  launch.app.runtime = &runtime;
  launch.app.automation = automation;
  // Without a session bus the application cannot be unique; it then runs on its own, and the data
  // folder's claim refuses a second one on the same folder.
  const std::string id =
      data_dir.empty() ? std::string(kBundleId) : application_id(data_dir, default_data_dir);
  GtkApplication* application = gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &launch);
  // The program's own options were read already: the application is given none.
  const int run_status = g_application_run(G_APPLICATION(application), 0, nullptr);
  g_object_unref(application);
  if (!launch.state) return launch.status ? launch.status : run_status;

  g_source_remove(launch.sigint);
  g_source_remove(launch.sigterm);
  spotify::set_after_play_uri_hook({});
  launch.scheduler->stop();
  on_exit(*launch.state);
  return 0;
}

}  // namespace quillbee::shell
