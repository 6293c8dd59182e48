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

// What a font can ask of Qt's layout beyond the face's own glyphs and
// advances: spacing, case, stretch, lines drawn with the text.
constexpr QFont::ResolveProperties kLayoutProperties =
    QFont::ResolveProperties(QFont::LetterSpacingResolved | QFont::WordSpacingResolved |
                             QFont::CapitalizationResolved | QFont::StretchResolved);

// The installed game face at a pixel size, asking nothing more of Qt's
// layout: only then is Qt's font the raw font resized.
bool IsPlainGameFont(const QFont& font) {
  return font.pixelSize() > 0 && GameFaceIsInstalled() && font.families().size() == 1 &&
         font.family() == GameFace() && !(font.resolveMask() & kLayoutProperties) &&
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

// Qt's layout of text in one line: its glyphs and their pen positions in
// order, run after run (Qt starts a run wherever the script changes), or
// nothing where a run is drawn from another face or right to left.
struct QtLine {
  QList<quint32> glyphs;
  QList<qreal> positions;
};

std::optional<QtLine> QtLineOf(const QFont& font, const QString& text, const QString& family) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid() || layout.lineCount() != 1) return std::nullopt;
  QtLine laid;
  for (const QGlyphRun& run : line.glyphRuns()) {
    if (run.isRightToLeft() || run.rawFont().familyName() != family) return std::nullopt;
    laid.glyphs += run.glyphIndexes();
    for (const QPointF& position : run.positions()) laid.positions.push_back(position.x());
  }
  return laid;
}

// Whether Qt lays text out in the upright reference face as that face's
// glyphs for text, one after the other, each advanced by its own width,
// left to right. Which glyphs a face substitutes and how it kerns them are
// in its tables, the same at every size and slant.
bool LaysOutPlainly(const QFont& upright, const QString& text, const QList<quint32>& glyphs) {
  static QHash<QString, bool> known;
  const QString key = upright.key() + QChar(u'\n') + text;
  const auto it = known.constFind(key);
  if (it != known.constEnd()) return *it;

  const QRawFont& raw = RegularReference(upright);
  const std::optional<QtLine> laid = QtLineOf(upright, text, raw.familyName());
  bool plain = laid && laid->glyphs == glyphs;
  if (plain) {
    qreal end = 0;
    plain = laid->positions == PenPositions(raw.advancesForGlyphIndexes(glyphs), end);
  }
  known.insert(key, plain);
  return plain;
}

}  // namespace

const QRawFont& RegularReference(const QFont& font) {
  static QHash<QString, QRawFont> references;
  const QFont regular = ReferenceFont(font);
  const QString key = regular.key();
  auto it = references.constFind(key);
  if (it == references.constEnd()) it = references.insert(key, QRawFont::fromFont(regular));
  return *it;
}

std::optional<CaptionLayout> LayOutCaption(const QFont& font, const QString& text) {
  if (!IsPlainGameFont(font)) return std::nullopt;
  const QRawFont& reference = RegularReference(font);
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
    const CaptionLine& line = caption->lines[i];
    // Qt widens a line whose last glyph's ink reaches past its end by as
    // much. A slanted glyph's reach it reckons by a rule of its own: a
    // caption with a line that ends in one is Qt's to measure.
    qreal overhang = 0;
    if (!lines[i].back().isSpace()) {
      if (font.italic()) return std::nullopt;
      const QRectF ink = face.boundingRect(line.glyphs.back());
      overhang = std::max<qreal>(0, line.positions.back() + ink.right() - line.advance);
    }
    width = std::max(width, line.advance + overhang);
  }
  // Each line on the first whole pixel after the leading below the one
  // before, and the whole box to the next whole pixel, as QLabel measures.
  qreal height = -face.leading();
  for (qsizetype i = 0; i < lines.size(); ++i)
    height = std::ceil(height + face.leading()) + face.ascent() + face.descent();
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

}  // namespace pelorin::ui
