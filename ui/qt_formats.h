#pragma once
// The engine's colours and font styles as Qt's, for every window and the
// view.

#include <QColor>
#include <QFont>
#include <QTextCharFormat>

#include "engine/text_format.h"

namespace pelorin::ui {

inline QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// All four styles at once, as the engine always gives them.
inline void SetFontStyle(QTextCharFormat& format, FontStyle style) {
  format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(style.italic);
  format.setFontUnderline(style.underline);
  format.setFontStrikeOut(style.strikeOut);
}

}  // namespace pelorin::ui
