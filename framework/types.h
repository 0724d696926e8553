#pragma once
#include <cstdint>
#include <string>

namespace framework {

// 0xRRGGBB.
using Color = std::uint32_t;

constexpr Color Rgb(int r, int g, int b) {
  return (static_cast<Color>(r & 0xFF) << 16) | (static_cast<Color>(g & 0xFF) << 8) | static_cast<Color>(b & 0xFF);
}

namespace colors {
constexpr Color Black = 0x000000;
constexpr Color White = 0xFFFFFF;
constexpr Color Silver = 0xC0C0C0;
constexpr Color Lime = 0x00FF00;
constexpr Color Red = 0xFF0000;
constexpr Color Grey100 = Rgb(100, 100, 100);  // texts on the page panels
constexpr Color PageGrey = 0xD8D8D8;           // settings sub-pages and radio buttons
constexpr Color MenuColor = 0xF0F0F0;          // the system menu colour behind borderless edits
}  // namespace colors

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct Point {
  int x = 0, y = 0;
};

struct Font {
  std::string family = "Arial";
  int pixelSize = 11;  // 8 points at 96 dots per inch
  bool bold = false;
  Color color = colors::Black;
};

enum class MouseButton { Left, Right, Middle };

struct ShiftState {
  bool shift = false, alt = false, ctrl = false;
  bool left = false, right = false, middle = false;
  bool doubleClick = false;
};

enum class Alignment { Left, Center, Right };

}  // namespace framework
