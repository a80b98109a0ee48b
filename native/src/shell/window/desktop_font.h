// The desktop's interface font, named for the page by the family it is installed as. The page's
// style asks for `system-ui`, which the window's engine resolves again for every size and weight
// the page uses. When the desktop's font (GTK's "gtk-font-name") is not installed, each of those
// lookups fails slowly before the engine falls back to `sans-serif`: about 20 ms of the first
// frame of the application's frame, which uses some fifteen sizes and weights. Naming the font the
// engine would end up with gives the same text without the lookups. Kept free of GTK so the rules
// are tested on their own; desktop_font.cpp asks the toolkit and fontconfig.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbee::shell::window {

/**
 * The families a font setting's family names, in order: a setting may list several
 * ("Noto Sans, Cantarell"). Blank entries are dropped.
 */
inline std::vector<std::string> font_setting_families(std::string_view family_list) {
  std::vector<std::string> families;
  while (!family_list.empty()) {
    const auto comma = family_list.find(',');
    std::string_view entry = family_list.substr(0, comma);
    family_list = comma == std::string_view::npos ? std::string_view{} : family_list.substr(comma + 1);
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
    if (!entry.empty()) families.emplace_back(entry);
  }
  return families;
}

/**
 * A CSS string holding `text`: quoted, with the quote, the backslash and every control character
 * escaped, so that no family name can end the string or the declaration it sits in.
 */
inline std::string css_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%x ", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

/**
 * The font-family value for the desktop's interface font: the first of `families` that is
 * installed, by name; else `sans-serif`, which is where the engine's own `system-ui` lands when
 * the desktop's font is missing.
 */
inline std::string desktop_font_value(const std::vector<std::string>& families,
                                      const std::function<bool(const std::string&)>& installed) {
  for (const std::string& family : families)
    if (installed(family)) return css_string(family);
  return "sans-serif";
}

/** The style sheet the window adds to its pages: the value above as `--desktop-font`. */
inline std::string desktop_font_style_sheet(std::string_view value) {
  return ":root { --desktop-font: " + std::string(value) + "; }";
}

}  // namespace quillbee::shell::window
