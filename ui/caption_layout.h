#pragma once
// Captions laid out from the face itself.
//
// For every size and style a widget's font asks for, Qt loads a font engine
// of its own: fontconfig matches the font again and HarfBuzz reads the
// face's layout tables again. A caption that needs no shaping needs none of
// that: the face's glyphs one after the other, each advanced by its own
// width, from one raw font of the face resized, stand exactly where Qt's
// layout of the same font puts them, and measure what Qt measures.

#include <QList>
#include <QRawFont>
#include <QSize>
#include <QString>
#include <optional>

class QFont;

namespace pelorin::ui {

struct CaptionLine {
  QList<quint32> glyphs;   // one for each character, in order
  QList<qreal> positions;  // each glyph's pen position from the line's start
  qreal advance = 0;       // the line's, trailing spaces included
};

struct CaptionLayout {
  QRawFont face;             // the face's regular outlines at the caption's size
  QList<CaptionLine> lines;  // one for each line the text's line breaks make
};

// text in font, each line as Qt lays it out where nothing wraps, or nothing
// where it needs Qt's own layout: a font of a face Qt substitutes, sized in
// points, or with lines drawn along the text; text with an empty line, a
// space before a line break, a tab, or a character the face lacks; and text
// whose layout in the face at 12 px (for the game's face, the menu's, which
// the window loads anyway) shows more than the face's glyphs one after the
// other: kerning, ligatures, marks, right-to-left runs, spacing, capitals.
std::optional<CaptionLayout> LayOutCaption(const QFont& font, const QString& text);

// The box of text's lines in font, each as long as its advance, as
// QLabel::sizeHint() measures a plain-text label without margins or word
// wrap that shows text, where LayOutCaption lays it out; nothing where a
// line ends in a slanted glyph. QLabel's box is wider by the ink of a
// line's last glyph that reaches past the line's end, which the font's own
// engine knows (a pixel or two in some Latin letters, none in most).
std::optional<QSize> CaptionSize(const QFont& font, const QString& text);

// The regular style of font's family and slant at 12 pixels, as a raw font,
// loaded once: a copy resized shares the face already open.
QRawFont RegularReference(const QFont& font);

}  // namespace pelorin::ui
