// SPDX-License-Identifier: MIT
#pragma once
// How text looks, in the engine's own terms: a colour and the four font
// styles. The view, the marks of a count and RTF documents use them; the
// windows turn them into Qt's (ui/qt_formats.h).

#include <cstdint>

namespace pelorin {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
  friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};

// Bold, italic, underline and strike-out are always written together.
struct FontStyle {
  bool bold = false, italic = false, underline = false, strikeOut = false;
  friend bool operator==(FontStyle a, FontStyle b) {
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut;
  }
};

}  // namespace pelorin
