// The desktop's interface font for the window's pages (see desktop_font.h), kept current when the
// desktop's font setting changes while the window is open.
#include "shell/window/desktop_font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include "shell/window/window_app.h"

namespace quillbee::shell::window {
namespace {

// Whether fontconfig has a font of this family (names compare as fontconfig compares them,
// ignoring case and blanks), rather than only a substitute for it.
bool family_installed(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts != nullptr && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// The families of GTK's font setting ("Cantarell 11" names "Cantarell").
std::vector<std::string> setting_families(GtkSettings* settings) {
  gchar* name = nullptr;
  g_object_get(settings, "gtk-font-name", &name, nullptr);
  std::vector<std::string> families;
  if (name) {
    PangoFontDescription* description = pango_font_description_from_string(name);
    if (const char* family = pango_font_description_get_family(description))
      families = font_setting_families(family);
    pango_font_description_free(description);
    g_free(name);
  }
  return families;
}

void install_style_sheet(WebKitUserContentManager* content, GtkSettings* settings) {
  const std::string sheet =
      desktop_font_style_sheet(desktop_font_value(setting_families(settings), family_installed));
  // The window adds no other style sheet, so replacing all of them replaces this one.
  webkit_user_content_manager_remove_all_style_sheets(content);
  WebKitUserStyleSheet* style = webkit_user_style_sheet_new(
      sheet.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_USER, nullptr,
      nullptr);
  webkit_user_content_manager_add_style_sheet(content, style);
  webkit_user_style_sheet_unref(style);
}

void on_font_setting_changed(GtkSettings* settings, GParamSpec*, gpointer content) {
  install_style_sheet(static_cast<WebKitUserContentManager*>(content), settings);
}

}  // namespace

void name_desktop_font(WebKitWebView* view) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  install_style_sheet(content, settings);
  g_signal_connect_object(settings, "notify::gtk-font-name", G_CALLBACK(on_font_setting_changed),
                          content, G_CONNECT_DEFAULT);
}

}  // namespace quillbee::shell::window
