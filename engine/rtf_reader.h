// SPDX-License-Identifier: MIT
#pragma once
// A small, strict reader of RTF documents: their visible text, in paragraphs
// of runs that each carry one character format. Nothing else of the document
// (layout, styles, pictures, fields' codes) is read.
//
// What it understands:
// - groups, which scope the format state; control words with a signed
//   numeric parameter and the optional space delimiter; control symbols
//   \\ \{ \} (the characters), \~ (U+00A0), \- (nothing: an optional hyphen),
//   \_ (U+2011), \<CR> and \<LF> (a paragraph break);
// - text bytes and \'hh in the code page of the current font's \cpg or
//   \fcharset (0 and 1: the document's \ansicpg, 932 when it has none; 128:
//   932), two bytes of a double-byte character forming one character. Code
//   pages 932 and 1252 are decoded; in any other, bytes below 0x80 are ASCII
//   and every other byte is '?';
// - \uN as a signed 16-bit unit (a negative N is N + 65536), followed by \ucN
//   (default 1, scoped by groups) replacement characters that are skipped: a
//   byte, a \'hh, a control word or symbol each count one, a brace ends the
//   skipping;
// - \par, \line, \page, \sect: a paragraph break (\line too, so that every
//   break of the text is the same one unit); \tab and a literal TAB byte: U+0009;
//   \emdash \endash \emspace \enspace \qmspace \bullet \lquote \rquote
//   \ldblquote \rdblquote \zwj \zwnj \zwbo \ltrmark \rtlmark;
// - tables: each cell ends its paragraph (\cell \nestcell \row \nestrow
//   break a paragraph that holds text; an empty cell adds no empty line);
// - formats: \f with the font table (a font's name decoded in its own code
//   page), \fs (half-points), \cf with the colour table (an entry without
//   \red\green\blue, and \plain, mean the automatic colour), \b \i \strike
//   \striked \ul and its kinds (with the parameter 0: off), \ulnone, \plain;
//   the associated \af \afs \ab \ai after \dbch: the font, size, bold and
//   italic of the East Asian text that follows (\loch \hich \rtlch \ltrch
//   \plain end \dbch), as word processors write them for Japanese text;
// - invisible: the font table, colour table, stylesheet, info, pictures,
//   objects, shapes, headers, footers, footnotes, annotations, field
//   instructions, list and revision tables, \pn numbering definitions, every
//   group that starts with \*, and \bin data. A field's result is visible.
//   Unknown control words are ignored; styles are not applied.
//
// Safety: any bytes read in one pass, in time and memory linear in their
// size. Groups nest to kRtfMaxGroupDepth; deeper groups are read as
// invisible. Parameters saturate; control words longer than 32 letters are
// cut. A missing closing brace ends the document where the bytes end; the
// document ends at the brace that closes its first group.
//
// The visible text never holds a C0 control other than TAB, a U+2028 or
// U+2029 (both read as a paragraph break), a non-character (U+FDD0..U+FDEF,
// U+FFFE, U+FFFF) or an unpaired surrogate: those last two read as U+FFFD.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_format.h"

namespace pelorin {

inline constexpr std::size_t kRtfMaxGroupDepth = 256;
inline constexpr int kRtfDefaultHalfPoints = 24;
inline constexpr int kRtfMaxHalfPoints = 3276;

// True when the bytes begin with "{\rtf".
bool IsRtf(std::string_view bytes);

struct RtfFormat {
  std::u16string face;                     // empty: the font is not in the font table
  int halfPoints = kRtfDefaultHalfPoints;  // 2..kRtfMaxHalfPoints
  std::optional<Rgb> color;                // empty: the automatic colour
  FontStyle style;
  friend bool operator==(const RtfFormat& a, const RtfFormat& b) {
    return a.face == b.face && a.halfPoints == b.halfPoints && a.color == b.color &&
           a.style == b.style;
  }
  friend bool operator!=(const RtfFormat& a, const RtfFormat& b) { return !(a == b); }
};

struct RtfRun {
  RtfFormat format;
  std::u16string text;  // never empty
};

struct RtfParagraph {
  std::vector<RtfRun> runs;  // adjacent runs differ in format
  RtfFormat breakFormat;     // the format where the paragraph ends
};

// At least one paragraph. A break makes a new paragraph, so a document whose
// text ends in \par ends in an empty paragraph.
struct RtfDocument {
  std::vector<RtfParagraph> paragraphs;
};

RtfDocument ReadRtf(std::string_view bytes);

// The paragraphs' text joined by '\n': the text a view holding the document
// shows, one unit per break.
std::u16string RtfVisibleText(const RtfDocument& document);

}  // namespace pelorin
