// SPDX-License-Identifier: MIT
#pragma once
// The engine's colours and font styles as Qt's, for every window and the
// view.

#include <QColor>
#include <QFont>
#include <QTextCharFormat>

#include "engine/text_format.h"
#include "ui/fonts.h"

namespace pelorin::ui {

inline QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// All four styles at once, as the engine always gives them.
inline void SetFontStyle(QTextCharFormat& format, FontStyle style) {
  format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(style.italic);
  format.setFontUnderline(style.underline);
  format.setFontStrikeOut(style.strikeOut);
}

// A size in points, set as pixels at 96 dots per inch: a point size would
// follow the screen's resolution and change the text's proportions against
// the window's pixel heights.
inline void SetPointSize(QTextCharFormat& format, double points) {
  format.setProperty(QTextFormat::FontPixelSize, PointsToPixels(points));
}

}  // namespace pelorin::ui
