#include "shell/window/window_icon.h"

#include <gtk/gtk.h>

#include "shell/window/window_app.h"

namespace quillbee::shell::window {

void set_default_window_icon() {
  GList* icons = nullptr;
  for (const IconPng& png : window_icon_pngs()) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) continue;
    bool decoded = gdk_pixbuf_loader_write(loader, png.bytes, png.length, nullptr);
    // Closed in any case: a loader dropped unclosed warns.
    decoded = gdk_pixbuf_loader_close(loader, nullptr) && decoded;
    if (GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr)
      icons = g_list_append(icons, g_object_ref(pixbuf));
    g_object_unref(loader);
  }
  // The window manager picks the size it shows from the list (GTK keeps its own references).
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace quillbee::shell::window
