// The window names the desktop's font for its pages by an installed family, or the engine's own
// fallback, and no family name can break out of the style sheet it is written into.
#include "shell/window/desktop_font.h"

#include <gtest/gtest.h>

#include <set>

namespace quillbee::shell::window {
namespace {

TEST(DesktopFont, ValueForEachSettingAndSetOfInstalledFonts) {
  struct Case {
    const char* what;
    const char* family_list;  // the family part of GTK's font setting
    std::set<std::string> installed;
    const char* value;
  };
  const Case cases[] = {
      {"installed", "Cantarell", {"Cantarell", "DejaVu Sans"}, "\"Cantarell\""},
      {"missing: where system-ui lands", "Cantarell", {"DejaVu Sans"}, "sans-serif"},
      {"first installed of a list", "Noto Sans, Cantarell", {"Cantarell"}, "\"Cantarell\""},
      {"list order holds", "Noto Sans,Cantarell", {"Cantarell", "Noto Sans"}, "\"Noto Sans\""},
      {"blank entries skipped", " , Ubuntu ,", {"Ubuntu"}, "\"Ubuntu\""},
      {"no setting", "", {"DejaVu Sans"}, "sans-serif"},
      {"quote and backslash escaped", "A\"B\\C", {"A\"B\\C"}, "\"A\\\"B\\\\C\""},
      {"control characters escaped", "A\nB;}", {"A\nB;}"}, "\"A\\a B;}\""},
  };
  for (const Case& c : cases) {
    const auto installed = [&](const std::string& family) { return c.installed.count(family) > 0; };
    EXPECT_EQ(desktop_font_value(font_setting_families(c.family_list), installed), c.value) << c.what;
  }
}

TEST(DesktopFont, StyleSheetSetsOnlyTheDesktopFontProperty) {
  EXPECT_EQ(desktop_font_style_sheet("\"Cantarell\""), ":root { --desktop-font: \"Cantarell\"; }");
}

}  // namespace
}  // namespace quillbee::shell::window
