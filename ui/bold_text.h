// SPDX-License-Identifier: MIT
#pragma once
// Bold text in a face that has no bold style of its own, such as IPAPGothic,
// which stands in for the game's face.
//
// Qt fakes bold for such a face, but only below 64 pixels, and on a scaled
// screen it thickens the strokes by the unscaled amount only. Drawn here,
// bold is the glyphs' outlines grown outward and filled, so that every stroke
// is kBoldThickening of the font's pixel size thicker than the regular
// face's, at every size and every scale. The text is laid out with the font's own
// metrics, exactly where Qt would put it, so nothing moves or grows.

#include <QFont>
#include <QPen>
#include <QProxyStyle>
#include <QRectF>
#include <QString>

class QPainter;

namespace pelorin::ui {

// How much thicker bold makes a stroke, as a share of the pixel size: what
// Qt's faked bold adds where it works (16 px: 0.8 px).
inline constexpr qreal kBoldThickening = 1.0 / 20.0;

// Whether font asks for bold from a face that has no bold style.
bool NeedsDrawnBold(const QFont& font);

// How much wider, in the font's pixels, font's glyph outlines must grow to
// be as thick as bold asks: the width of a pen that strokes them so, or twice
// how far each edge moves out; 0 when Qt's outlines of the font are thick
// enough already.
qreal BoldStrokeWidth(const QFont& font);

// The painter's font, emboldened, placed as QPainter::drawText(rect, flags,
// text) places it (alignment, '\n' line breaks, word wrap, clipping to rect),
// in color.
void DrawBoldText(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                  const QColor& color);

// The outline pen a rich-text format in font and color needs to look bold;
// no pen when the font needs none.
QPen BoldOutline(const QFont& font, const QColor& color);

// Draws the captions of labels and buttons (QStyle::drawItemText) with
// DrawBoldText where their font needs it; everything else as its base style.
class BoldTextStyle final : public QProxyStyle {
  Q_OBJECT
 public:
  using QProxyStyle::QProxyStyle;
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                    bool enabled, const QString& text,
                    QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

}  // namespace pelorin::ui
