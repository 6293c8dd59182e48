#include "ui/caption_layout.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/fonts.h"

namespace pelorin::ui {
namespace {

// The size of the menu's face, which the window loads before it appears:
// its raw font and its layouts cost no font engine of their own.
constexpr int kReferencePixels = 12;

QFont ReferenceFont(const QFont& font) {
  QFont regular = font;
  regular.setWeight(QFont::Normal);
  regular.setPixelSize(kReferencePixels);
  return regular;
}

// An installed face at a pixel size, with no lines to draw along the text.
// What else a font asks of Qt's layout (spacing, case, stretch) shows in
// the reference face's layout too.
bool IsPlainFont(const QFont& font) {
  return font.pixelSize() > 0 && font.families().size() == 1 && IsInstalledFamily(font.family()) &&
         !font.underline() && !font.overline() && !font.strikeOut();
}

// The lines a caption's line breaks make.
QStringList LinesOf(const QString& text) {
  QString lines = text;
  lines.replace(QChar::LineSeparator, QChar(u'\n'));
  return lines.split(QChar(u'\n'));
}

// Text on one line whatever the width, one glyph for each character.
bool IsPlainLine(const QString& line) {
  if (line.isEmpty()) return false;
  for (const QChar c : line) {
    if (c == u'\r' || c == u'\t' || c == QChar::ParagraphSeparator || c.isSurrogate()) return false;
  }
  return true;
}

QList<qreal> PenPositions(const QList<QPointF>& advances, qreal& end) {
  QList<qreal> positions;
  positions.reserve(advances.size());
  qreal x = 0;
  for (const QPointF& advance : advances) {
    positions.push_back(x);
    x += advance.x();
  }
  end = x;
  return positions;
}

// Qt's layout of text on one line: its glyphs and their pen positions in
// order, run after run (Qt starts a run wherever the script changes).
struct QtLine {
  QList<quint32> glyphs;
  QList<qreal> positions;
};

QtLine QtLineOf(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  QtLine laid;
  for (const QGlyphRun& run : line.glyphRuns()) {
    laid.glyphs += run.glyphIndexes();
    for (const QPointF& position : run.positions()) laid.positions.push_back(position.x());
  }
  return laid;
}

// Whether Qt lays text out in the upright reference face as that face's
// glyphs for text, one after the other, each advanced by its own width:
// then it substitutes no glyph, kerns none and reorders none. Which glyphs
// a face substitutes and how it kerns them are in its tables, the same at
// every size and slant.
bool LaysOutPlainly(const QFont& upright, const QString& text, const QList<quint32>& glyphs) {
  static QHash<QString, bool> known;
  const QString key = upright.key() + QChar(u'\n') + text;
  const auto it = known.constFind(key);
  if (it != known.constEnd()) return *it;

  const QRawFont raw = RegularReference(upright);
  const QtLine laid = QtLineOf(upright, text);
  qreal end = 0;
  const bool plain = laid.glyphs == glyphs &&
                     laid.positions == PenPositions(raw.advancesForGlyphIndexes(glyphs), end);
  known.insert(key, plain);
  return plain;
}

}  // namespace

QRawFont RegularReference(const QFont& font) {
  static QHash<QString, QRawFont> references;
  const QFont regular = ReferenceFont(font);
  const QString key = regular.key();
  auto it = references.constFind(key);
  if (it == references.constEnd()) it = references.insert(key, QRawFont::fromFont(regular));
  return *it;
}

std::optional<CaptionLayout> LayOutCaption(const QFont& font, const QString& text) {
  if (!IsPlainFont(font)) return std::nullopt;
  const QRawFont reference = RegularReference(font);
  QFont upright = font;
  upright.setItalic(false);
  const QFont uprightReference = ReferenceFont(upright);
  CaptionLayout caption;
  caption.face = reference;
  caption.face.setPixelSize(font.pixelSize());
  const QStringList lines = LinesOf(text);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& shown = lines[i];
    // Qt measures a line that a break ends without its trailing spaces,
    // and the text's last line with them.
    const bool brokenAfterSpace =
        i + 1 < lines.size() && !shown.isEmpty() && shown.back().isSpace();
    if (!IsPlainLine(shown) || brokenAfterSpace) return std::nullopt;
    QList<quint32> glyphs = reference.glyphIndexesForString(shown);
    if (glyphs.size() != shown.size() || glyphs.contains(0)) return std::nullopt;
    if (!LaysOutPlainly(uprightReference, shown, glyphs)) return std::nullopt;
    CaptionLine& line = caption.lines.emplace_back();
    line.positions = PenPositions(caption.face.advancesForGlyphIndexes(glyphs), line.advance);
    line.glyphs = std::move(glyphs);
  }
  return caption;
}

std::optional<QSize> CaptionSize(const QFont& font, const QString& text) {
  const std::optional<CaptionLayout> caption = LayOutCaption(font, text);
  if (!caption) return std::nullopt;
  const QRawFont& face = caption->face;
  const QStringList lines = LinesOf(text);
  qreal width = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // A slanted glyph's ink reaches far past its advance, which Qt counts.
    if (font.italic() && !lines[i].back().isSpace()) return std::nullopt;
    width = std::max(width, caption->lines[i].advance);
  }
  // Each line on the first whole pixel after the leading below the one
  // before, and the whole box to the next whole pixel, as QLabel measures.
  qreal height = -face.leading();
  for (qsizetype i = 0; i < lines.size(); ++i)
    height = std::ceil(height + face.leading()) + face.ascent() + face.descent();
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

}  // namespace pelorin::ui
