// The window's icon, carried inside the program: a window started from anywhere (the build folder,
// an unpacked package) shows it in task bars and window switchers. An installed program also has it
// in the icon theme under the desktop entry's name, for menus and docks.
#pragma once
#include <cstddef>
#include <span>

namespace quillbee::shell::window {

struct IconPng {
  int size;  // pixels on each side
  const unsigned char* bytes;
  std::size_t length;
};

// The icon as PNGs of a few sizes, drawn at build time (window_icons.cpp, generated).
std::span<const IconPng> window_icon_pngs();

}  // namespace quillbee::shell::window
