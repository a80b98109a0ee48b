// The smallest WebKitGTK program that does what the window's start-up must do: open a GTK window
// with a web view, load a page from a custom scheme and answer its first request. It prints the
// milliseconds from process start (the kernel's start time, 10 ms ticks) until that first request,
// until the page reports it has loaded, and until the page's first animation frame (the frame in
// which the window's trace looks for the application), so the window's own start-up can be compared
// with what the toolkit alone costs on this machine. Built and run by bench/webkit_floor.sh.
//
//   webkit_floor --serve DIR PAGE
//
// loads floor://app/PAGE with every path served from the files of DIR instead, and ends when the
// page names its title "report TEXT", printing "report TEXT": what a page costs in the bare window
// (bench/page_costs.mjs writes such pages).
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

static double origin_ms;

static double boot_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static double process_start_ms(void) {
  char buf[4096] = {0};
  FILE *f = fopen("/proc/self/stat", "r");
  if (!f) return boot_ms();
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  char *p = strrchr(buf, ')');
  if (!p) return boot_ms();
  p += 2;
  for (int field = 3; field < 22; ++field) {
    p = strchr(p, ' ');
    if (!p) return boot_ms();
    ++p;
  }
  return strtoull(p, NULL, 10) * 1000.0 / sysconf(_SC_CLK_TCK);
}

static void mark(const char *step) { printf("%s %.1f\n", step, boot_ms() - origin_ms); fflush(stdout); }

static double epoch_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static int loaded = 0;
static int framed = 0;
static const char *serve_dir = NULL;

static void finish_when_done(void) {
  if (loaded && framed) gtk_main_quit();
}

// The page's first animation frame names the title after its time on the wall clock (ms since
// 1970), as the window's trace script reports its own frames; marked here at that time.
static void on_title(WebKitWebView *view, GParamSpec *pspec, gpointer data) {
  (void)pspec; (void)data;
  const char *title = webkit_web_view_get_title(view);
  if (serve_dir) {
    if (!title || strncmp(title, "report ", 7) != 0) return;
    printf("%s\n", title);
    fflush(stdout);
    gtk_main_quit();
    return;
  }
  if (framed || !title || strncmp(title, "frame ", 6) != 0) return;
  double at = strtod(title + 6, NULL);
  printf("first-frame %.1f\n", boot_ms() - (epoch_ms() - at) - origin_ms);
  fflush(stdout);
  framed = 1;
  finish_when_done();
}

// A file of the served folder; ".." never reaches past it, as the pages are the bench's own.
static void serve_file(WebKitURISchemeRequest *request) {
  const char *path = webkit_uri_scheme_request_get_path(request);
  gchar *file = strstr(path, "..") ? NULL : g_build_filename(serve_dir, path, NULL);
  gchar *bytes = NULL;
  gsize length = 0;
  if (!file || !g_file_get_contents(file, &bytes, &length, NULL)) {
    GError *error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s is not served", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    g_free(file);
    return;
  }
  const char *type = g_str_has_suffix(path, ".js") ? "text/javascript" : g_str_has_suffix(path, ".css") ? "text/css" : "text/html";
  GInputStream *body = g_memory_input_stream_new_from_data(bytes, length, g_free);
  webkit_uri_scheme_request_finish(request, body, length, type);
  g_object_unref(body);
  g_free(file);
}

static void on_request(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  if (serve_dir) return serve_file(request);
  static int first = 1;
  if (first) { mark("first-request"); first = 0; }
  static const char page[] =
      "<!doctype html><title>floor</title><p>ready</p>"
      "<script>requestAnimationFrame(() => { document.title = 'frame ' + (performance.timeOrigin + performance.now()); });</script>";
  GInputStream *body = g_memory_input_stream_new_from_data(page, sizeof page - 1, NULL);
  webkit_uri_scheme_request_finish(request, body, sizeof page - 1, "text/html");
  g_object_unref(body);
}

static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)view; (void)data;
  if (event == WEBKIT_LOAD_FINISHED) {
    mark("load-finished");
    loaded = 1;
    finish_when_done();
  }
}

int main(int argc, char **argv) {
  origin_ms = process_start_ms();
  gchar *address = g_strdup("floor://app/");
  if (argc == 4 && strcmp(argv[1], "--serve") == 0) {
    serve_dir = argv[2];
    g_free(address);
    address = g_strconcat("floor://app/", argv[3], NULL);
    argc = 1;
  } else {
    mark("main");
  }
  gtk_init(&argc, &argv);
  WebKitWebContext *context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "floor", on_request, NULL, NULL);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget *view = webkit_web_view_new_with_context(context);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
  gtk_widget_show_all(window);
  gtk_main();
  g_free(address);
  return 0;
}
