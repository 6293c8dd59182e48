// SPDX-License-Identifier: MIT
#include "ui/bold_text.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/access_key.h"
#include "ui/fonts.h"

namespace pelorin::ui {
namespace {

bool FamilyHasBold(const QString& family) {
  static QHash<QString, bool> known;
  const auto it = known.constFind(family);
  if (it != known.constEnd()) return *it;
  bool bold = false;
  for (const QString& style : QFontDatabase::styles(family))
    bold = bold || QFontDatabase::weight(family, style) >= QFont::DemiBold;
  known.insert(family, bold);
  return bold;
}

// The width of the regular font's outline of a vertical bar at bold's size.
qreal RegularBarWidth(const QFont& bold) {
  QFont regular = bold;
  regular.setBold(false);
  QPainterPath bar;
  bar.addText(0, 0, regular, QStringLiteral("|"));
  return bar.boundingRect().width();
}

// How much thicker Qt's own outline of a bold font's vertical bar is than
// the regular font's: Qt fakes bold in outlines too, at some sizes.
qreal QtOutlineThickening(const QFont& bold) {
  static QHash<QString, qreal> known;
  const QString key = bold.key();
  const auto it = known.constFind(key);
  if (it != known.constEnd()) return *it;
  QPainterPath boldBar;
  boldBar.addText(0, 0, bold, QStringLiteral("|"));
  const qreal thickening =
      std::max<qreal>(0, boldBar.boundingRect().width() - RegularBarWidth(bold));
  known.insert(key, thickening);
  return thickening;
}

// A corner sharper than this (the cosine of the angle its edges turn by) is
// not grown: its edges nearly double back, and moving the point would throw
// it far out.
constexpr qreal kSharpestGrownTurn = -0.9375;
// How far a grown corner may reach, in widths of the growth: where two edges
// meet at a sharp angle the point would otherwise move far past both.
constexpr qreal kMostCornerReach = 2;

qreal Length(QPointF v) { return std::hypot(v.x(), v.y()); }

// Where the point at of a closed outline moves when every edge of the
// outline moves outward by by: along the bisector of its two edges, far
// enough that both edges move by by. before and after are its neighbours
// that lie elsewhere; outward turns an edge's direction to the side the ink
// is not on.
QPointF GrownPoint(QPointF before, QPointF at, QPointF after, qreal by,
                   QPointF (*outward)(QPointF)) {
  const QPointF in = at - before;
  const QPointF out = after - at;
  const qreal inLength = Length(in);
  const qreal outLength = Length(out);
  const QPointF inNormal = outward(in / inLength);
  const QPointF outNormal = outward(out / outLength);
  const qreal turn = QPointF::dotProduct(inNormal, outNormal);
  if (turn < kSharpestGrownTurn) return at;
  QPointF shift = (inNormal + outNormal) * (by / (1 + turn));
  const qreal reach = Length(shift);
  const qreal most = kMostCornerReach * by;
  if (reach > most) shift *= most / reach;
  return at + shift;
}

QPointF Clockwise(QPointF d) { return {d.y(), -d.x()}; }
QPointF Anticlockwise(QPointF d) { return {-d.y(), d.x()}; }

// Twice the area the outline's points enclose, signed by the way they run.
qreal SignedArea(const QPainterPath& path) {
  qreal area = 0;
  QPointF start, last;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      area += last.x() * start.y() - start.x() * last.y();
      start = last = e;
      continue;
    }
    area += last.x() * e.y - e.x * last.y();
    last = e;
  }
  return area + last.x() * start.y() - start.x() * last.y();
}

// The points of one contour, each moved as GrownPoint moves it. A closed
// contour repeats its first point last; it moves with the first.
std::vector<QPointF> GrownContour(const std::vector<QPointF>& points, qreal by,
                                  QPointF (*outward)(QPointF)) {
  std::size_t ring = points.size();
  if (ring > 1 && points.back() == points.front()) --ring;
  std::vector<QPointF> moved(points);
  for (std::size_t i = 0; i < ring; ++i) {
    std::size_t before = (i + ring - 1) % ring, after = (i + 1) % ring;
    while (before != i && points[before] == points[i]) before = (before + ring - 1) % ring;
    while (after != i && points[after] == points[i]) after = (after + 1) % ring;
    if (before == i || after == i) continue;
    moved[i] = GrownPoint(points[before], points[i], points[after], by, outward);
  }
  if (ring < points.size()) moved.back() = moved.front();
  return moved;
}

// The glyph's outline with every edge moved outward by by, as a font
// renderer fakes bold: strokes grow by twice by, holes shrink. Every point,
// control points too, moves along the bisector of the edges to its
// neighbours on the outline.
QPainterPath Grown(const QPainterPath& glyph, qreal by) {
  // Which side the ink is on follows from the way the outer contours run.
  QPointF (*const outward)(QPointF) = SignedArea(glyph) > 0 ? Clockwise : Anticlockwise;
  QPainterPath grown;
  grown.setFillRule(glyph.fillRule());
  const int count = glyph.elementCount();
  std::vector<QPointF> points;
  for (int first = 0; first < count;) {
    int end = first + 1;
    while (end < count && !glyph.elementAt(end).isMoveTo()) ++end;
    points.clear();
    for (int i = first; i < end; ++i) points.push_back(glyph.elementAt(i));
    const std::vector<QPointF> moved = GrownContour(points, by, outward);
    for (int i = first; i < end; ++i) {
      const auto k = static_cast<std::size_t>(i - first);
      const QPainterPath::Element e = glyph.elementAt(i);
      if (e.isMoveTo()) {
        grown.moveTo(moved[k]);
      } else if (e.isLineTo()) {
        grown.lineTo(moved[k]);
      } else if (e.isCurveTo()) {
        grown.cubicTo(moved[k], moved[k + 1], moved[k + 2]);
        i += 2;
      }
    }
    first = end;
  }
  return grown;
}

// The wrapping QPainter::drawText gives text under flags.
QTextOption DrawTextOption(int flags) {
  QTextOption option;
  const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
  option.setWrapMode((flags & Qt::TextWrapAnywhere) ? QTextOption::WrapAnywhere
                     : (flags & Qt::TextWordWrap)   ? QTextOption::WordWrap
                                                    : QTextOption::NoWrap);
  if (!wrap) option.setFlags(QTextOption::IncludeTrailingSpaces);
  return option;
}

// Where a line goes below the bottom of the one above: on the first whole
// pixel after the leading.
qreal NextLineTop(qreal bottomAbove, qreal leading) { return std::ceil(bottomAbove + leading); }

// How far text of width, or of height, stands from rect's left, or top, as
// drawText's flags align it.
qreal AlignedLeft(int flags, const QRectF& rect, qreal width) {
  if (flags & Qt::AlignRight) return rect.width() - width;
  if (flags & Qt::AlignHCenter) return (rect.width() - width) / 2;
  return 0;
}
qreal AlignedTop(int flags, const QRectF& rect, qreal height) {
  if (flags & Qt::AlignVCenter) return (rect.height() - height) / 2;
  if (flags & Qt::AlignBottom) return rect.height() - height;
  return 0;
}

// Adds glyph's outline from face with its pen at at, unless it has no ink.
void AddGlyphOutline(QList<QPainterPath>& outlines, const QRawFont& face, quint32 glyph,
                     QPointF at) {
  QPainterPath outline = face.pathForGlyph(glyph).translated(at);
  if (outline.isEmpty()) return;
  outline.setFillRule(Qt::WindingFill);
  outlines.push_back(std::move(outline));
}

// Lays the layout's text out in lines of width, each at NextLineTop. Returns
// the lines' height.
qreal LayOutLines(QTextLayout& layout, qreal width, qreal leading) {
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max<qreal>(0, width));
    height = NextLineTop(height, leading);
    line.setPosition(QPointF(0, height));
    height += line.ascent() + line.descent();
  }
  layout.endLayout();
  return height;
}

// The glyph outlines of the laid-out lines in rect, one path per glyph, each
// line aligned horizontally by its advance, all of them yoff below rect's
// top.
QList<QPainterPath> GlyphOutlines(const QTextLayout& layout, const QRectF& rect, int flags,
                                  qreal yoff) {
  QList<QPainterPath> outlines;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    const QPointF origin =
        rect.topLeft() + QPointF(AlignedLeft(flags, rect, line.horizontalAdvance()), yoff);
    for (const QGlyphRun& run : line.glyphRuns()) {
      const QRawFont raw = run.rawFont();
      const QList<quint32> glyphs = run.glyphIndexes();
      const QList<QPointF> positions = run.positions();
      for (qsizetype g = 0; g < glyphs.size(); ++g)
        AddGlyphOutline(outlines, raw, glyphs[g], origin + positions[g]);
    }
  }
  return outlines;
}

// The glyph outlines of text laid out in rect as QPainter::drawText lays it
// out: lines on whole pixels, each aligned by its advance, the block aligned
// vertically by its height.
QList<QPainterPath> TextPath(QPainter& painter, const QRectF& rect, int flags, QString text) {
  if (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) text = ReadAccessKeyMarkup(text).shown;
  text.replace(QChar(u'\n'), QChar::LineSeparator);
  const QFont& font = painter.font();
  QTextLayout layout(text, font, painter.device());
  layout.setTextOption(DrawTextOption(flags));
  const qreal leading = QFontMetricsF(font, painter.device()).leading();
  const qreal height = LayOutLines(layout, rect.width(), leading);
  return GlyphOutlines(layout, rect, flags, AlignedTop(flags, rect, height));
}

}  // namespace

bool NeedsDrawnBold(const QFont& font) {
  if (font.weight() < QFont::DemiBold) return false;
  return !FamilyHasBold(QFontInfo(font).family());
}

qreal BoldStrokeWidth(const QFont& font) {
  return std::max<qreal>(0, kBoldThickening * PixelSizeOf(font) - QtOutlineThickening(font));
}

void DrawBoldText(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                  const QColor& color) {
  if (text.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (!(flags & Qt::TextDontClip)) painter.setClipRect(rect, Qt::IntersectClip);
  // One glyph at a time: Qt's rasterizer goes over a whole path once for
  // every band of rows its small buffer holds, so a caption's outlines as
  // one path cost several times as much, and a stroked outline's many round
  // joins many times more. Grown, not stroked, for the same reason.
  const qreal stroke = BoldStrokeWidth(painter.font());
  for (const QPainterPath& glyph : TextPath(painter, rect, flags, text))
    painter.fillPath(stroke > 0 ? Grown(glyph, stroke / 2) : glyph, color);
  painter.restore();
}

QPen BoldOutline(const QFont& font, const QColor& color) {
  if (!NeedsDrawnBold(font)) return QPen(Qt::NoPen);
  // Any outline pen has the text drawn as outlines, which Qt thickens
  // unscaled, so that a transparent one still helps on a scaled screen.
  const qreal stroke = BoldStrokeWidth(font);
  if (stroke <= 0) return QPen(QColor(Qt::transparent), 0);
  return QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void BoldTextStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                 const QPalette& palette, bool enabled, const QString& text,
                                 QPalette::ColorRole textRole) const {
  if (text.isEmpty() || !NeedsDrawnBold(painter->font())) {
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    return;
  }
  const QColor color =
      textRole != QPalette::NoRole ? palette.color(textRole) : painter->pen().color();
  if (!enabled && proxy()->styleHint(SH_EtchDisabledText))
    DrawBoldText(*painter, QRectF(rect.adjusted(1, 1, 1, 1)), flags, text, palette.light().color());
  DrawBoldText(*painter, QRectF(rect), flags, text, color);
}

}  // namespace pelorin::ui
