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

// One line whatever the width, one glyph for each character.
bool IsOneLine(const QString& text) {
  for (const QChar c : text) {
    if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator || c.isSurrogate())
      return false;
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

// Whether Qt lays text out in the upright reference face as that face's
// glyphs for text, one after the other, each advanced by its own width, in
// one left-to-right run. Which glyphs a face substitutes and how it kerns
// them are in its tables, the same at every size and slant.
bool LaysOutPlainly(const QFont& upright, const QString& text, const QList<quint32>& glyphs) {
  static QHash<QString, bool> known;
  const QString key = upright.key() + QChar(u'\n') + text;
  const auto it = known.constFind(key);
  if (it != known.constEnd()) return *it;

  QTextLayout layout(text, upright);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  bool plain = false;
  const QList<QGlyphRun> runs = line.isValid() ? line.glyphRuns() : QList<QGlyphRun>{};
  if (layout.lineCount() == 1 && runs.size() == 1 && !runs.front().isRightToLeft() &&
      runs.front().glyphIndexes() == glyphs) {
    const QRawFont& raw = RegularReference(upright);
    qreal end = 0;
    const QList<qreal> expected = PenPositions(raw.advancesForGlyphIndexes(glyphs), end);
    const QList<QPointF> positions = runs.front().positions();
    plain = positions.size() == expected.size();
    for (qsizetype i = 0; plain && i < positions.size(); ++i)
      plain = positions[i].x() - positions.front().x() == expected[i];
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
  if (text.isEmpty() || !IsPlainGameFont(font) || !IsOneLine(text)) return std::nullopt;
  const QRawFont& reference = RegularReference(font);
  QList<quint32> glyphs = reference.glyphIndexesForString(text);
  if (glyphs.size() != text.size() || glyphs.contains(0)) return std::nullopt;
  QFont upright = font;
  upright.setItalic(false);
  if (!LaysOutPlainly(ReferenceFont(upright), text, glyphs)) return std::nullopt;

  CaptionLayout caption;
  caption.face = reference;
  caption.face.setPixelSize(font.pixelSize());
  const QList<QPointF> advances = caption.face.advancesForGlyphIndexes(glyphs);
  caption.positions = PenPositions(advances, caption.advance);
  caption.glyphs = std::move(glyphs);
  return caption;
}

std::optional<QSize> CaptionSize(const QFont& font, const QString& text) {
  const std::optional<CaptionLayout> caption = LayOutCaption(font, text);
  if (!caption) return std::nullopt;
  // Qt widens a line whose last glyph's ink reaches past its end by as
  // much. A slanted glyph's reach it reckons by a rule of its own: a line
  // that ends in one is Qt's to measure.
  qreal overhang = 0;
  if (!text.back().isSpace()) {
    if (font.italic()) return std::nullopt;
    const QRectF ink = caption->face.boundingRect(caption->glyphs.back());
    overhang = std::max<qreal>(0, caption->positions.back() + ink.right() - caption->advance);
  }
  // One line: as wide as its advance, as high as the face, each to the
  // next whole pixel, as QLabel rounds its text's box.
  return QSize(static_cast<int>(std::ceil(caption->advance + overhang)),
               static_cast<int>(std::ceil(caption->face.ascent() + caption->face.descent())));
}

}  // namespace pelorin::ui
