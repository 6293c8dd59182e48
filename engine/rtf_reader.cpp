// SPDX-License-Identifier: MIT
#include "engine/rtf_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>

#include "engine/text_codec.h"
#include "engine/text_helpers.h"

namespace pelorin {
namespace {

// Reads RTF bytes in one forward pass and yields paragraphs made of formatted runs. Step takes one
// brace, control or plain byte at a time; control words go through kWords to Apply, which changes
// the state of the current group. Text bytes gather in a buffer and are decoded by Flush, then
// Units filters them and AppendVisible adds them to the last paragraph. Buffered bytes belong to
// the state they were read in, so Flush has to come before that state changes. Opening a group
// saves the state and closing it brings it back, while fonts, colours and the document's code page
// outlive their groups.
constexpr std::size_t kMaxWordLength = 32;
// A parameter beyond this saturates; every use clamps it further.
constexpr long long kParameterLimit = 1LL << 40;
constexpr int kDefaultCodePage = 932;
constexpr char16_t kReplacement = u'\uFFFD';

// \fcharset to code page; 0 means the document's code page.
struct CharsetCodePage {
  int charset;
  int codePage;
};
// clang-format off
static constexpr CharsetCodePage kCharsetCodePages[] = {
    {0, 0},      {1, 0},      {2, 1252},   {77, 10000}, {128, 932},  {129, 949},
    {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
    {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250},
    {255, 437},
};
// clang-format on

enum class Kind {
  SkipDestination,
  FontTable,
  ColorTable,
  Bold,
  Italic,
  Underline,
  UnderlineNone,
  Strike,
  Plain,
  FontSize,
  ColorIndex,
  Font,
  // The four Assoc kinds take effect only while the group's dbch flag is on; otherwise Apply drops
  // them.
  AssocFont,
  AssocSize,
  AssocBold,
  AssocItalic,
  Dbch,
  EndDbch,
  Par,
  Cell,
  Row,
  Char,
  Unicode,
  UnicodeSkip,
  Bin,
  AnsiCodePage,
  DefaultFont,
  FontCharset,
  FontCodePage,
  Red,
  Green,
  Blue,
};

// A keyword and the kind Apply switches on. Several names may share a kind: line, page and sect
// all break a paragraph as par does.
struct Word {
  std::string_view name;
  Kind kind;
  char16_t unit = 0;  // for Kind::Char
};

// clang-format off
static constexpr Word kWords[] = {
    {"fonttbl", Kind::FontTable}, {"colortbl", Kind::ColorTable},
    {"stylesheet", Kind::SkipDestination}, {"info", Kind::SkipDestination},
    {"pict", Kind::SkipDestination}, {"object", Kind::SkipDestination},
    {"fldinst", Kind::SkipDestination}, {"shp", Kind::SkipDestination},
    {"shpinst", Kind::SkipDestination}, {"shprslt", Kind::SkipDestination},
    {"nonshppict", Kind::SkipDestination}, {"do", Kind::SkipDestination},
    {"header", Kind::SkipDestination}, {"headerl", Kind::SkipDestination},
    {"headerr", Kind::SkipDestination}, {"headerf", Kind::SkipDestination},
    {"footer", Kind::SkipDestination}, {"footerl", Kind::SkipDestination},
    {"footerr", Kind::SkipDestination}, {"footerf", Kind::SkipDestination},
    {"footnote", Kind::SkipDestination}, {"annotation", Kind::SkipDestination},
    {"atnid", Kind::SkipDestination}, {"atnauthor", Kind::SkipDestination},
    {"xe", Kind::SkipDestination}, {"tc", Kind::SkipDestination},
    {"txe", Kind::SkipDestination}, {"template", Kind::SkipDestination},
    {"filetbl", Kind::SkipDestination}, {"revtbl", Kind::SkipDestination},
    {"listtable", Kind::SkipDestination}, {"listoverridetable", Kind::SkipDestination},
    {"rsidtbl", Kind::SkipDestination}, {"pn", Kind::SkipDestination},
    {"pntxta", Kind::SkipDestination}, {"pntxtb", Kind::SkipDestination},
    {"nonesttables", Kind::SkipDestination}, {"bkmkstart", Kind::SkipDestination},
    {"bkmkend", Kind::SkipDestination}, {"private", Kind::SkipDestination},
    {"ftnsep", Kind::SkipDestination}, {"ftnsepc", Kind::SkipDestination},
    {"aftnsep", Kind::SkipDestination}, {"aftnsepc", Kind::SkipDestination},
    {"b", Kind::Bold}, {"i", Kind::Italic}, {"strike", Kind::Strike}, {"striked", Kind::Strike},
    {"ul", Kind::Underline}, {"uld", Kind::Underline}, {"uldash", Kind::Underline},
    {"uldashd", Kind::Underline}, {"uldashdd", Kind::Underline}, {"uldb", Kind::Underline},
    {"ulhwave", Kind::Underline}, {"ulldash", Kind::Underline}, {"ulth", Kind::Underline},
    {"ulthd", Kind::Underline}, {"ulthdash", Kind::Underline}, {"ulthdashd", Kind::Underline},
    {"ulthdashdd", Kind::Underline}, {"ulthldash", Kind::Underline}, {"ululdbwave", Kind::Underline},
    {"ulw", Kind::Underline}, {"ulwave", Kind::Underline}, {"ulnone", Kind::UnderlineNone},
    {"plain", Kind::Plain}, {"fs", Kind::FontSize}, {"cf", Kind::ColorIndex}, {"f", Kind::Font},
    {"af", Kind::AssocFont}, {"afs", Kind::AssocSize}, {"ab", Kind::AssocBold},
    {"ai", Kind::AssocItalic}, {"dbch", Kind::Dbch}, {"loch", Kind::EndDbch},
    {"hich", Kind::EndDbch}, {"rtlch", Kind::EndDbch}, {"ltrch", Kind::EndDbch},
    {"par", Kind::Par}, {"line", Kind::Par}, {"page", Kind::Par}, {"sect", Kind::Par},
    {"cell", Kind::Cell}, {"nestcell", Kind::Cell}, {"row", Kind::Row}, {"nestrow", Kind::Row},
    {"tab", Kind::Char, u'\t'}, {"emdash", Kind::Char, u'\u2014'},
    {"endash", Kind::Char, u'\u2013'}, {"emspace", Kind::Char, u'\u2003'},
    {"enspace", Kind::Char, u'\u2002'}, {"qmspace", Kind::Char, u'\u2005'},
    {"bullet", Kind::Char, u'\u2022'}, {"lquote", Kind::Char, u'\u2018'},
    {"rquote", Kind::Char, u'\u2019'}, {"ldblquote", Kind::Char, u'\u201C'},
    {"rdblquote", Kind::Char, u'\u201D'}, {"zwj", Kind::Char, u'\u200D'},
    {"zwnj", Kind::Char, u'\u200C'}, {"zwbo", Kind::Char, u'\u200B'},
    {"ltrmark", Kind::Char, u'\u200E'}, {"rtlmark", Kind::Char, u'\u200F'},
    {"u", Kind::Unicode}, {"uc", Kind::UnicodeSkip}, {"bin", Kind::Bin},
    {"ansicpg", Kind::AnsiCodePage}, {"deff", Kind::DefaultFont},
    {"fcharset", Kind::FontCharset}, {"cpg", Kind::FontCodePage},
    {"red", Kind::Red}, {"green", Kind::Green}, {"blue", Kind::Blue},
};
// clang-format on

const Word* FindWord(std::string_view name) {
  // The comparison is exact, case included. A null result is an unknown keyword, which ControlWord
  // passes over without touching the state.
  for (const Word& w : kWords)
    if (w.name == name) return &w;
  return nullptr;
}

// Code pages the game has no table for keep their ASCII and show '?' for
// every other byte.
std::u16string Decode(std::string_view bytes, int codePage) {
  if (codePage == 932) return DecodeCp932(bytes);
  if (codePage == 1252) return DecodeCp1252(bytes);
  std::u16string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += b < 0x80 ? static_cast<char16_t>(b) : u'?';
  }
  return out;
}

int Clamp(long long v, int lo, int hi) {
  return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

// Unpaired surrogates would make the text's units disagree with what a
// toolkit shows, so each becomes U+FFFD.
void RepairSurrogates(std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A proper pair is stepped over as a whole, so its low half is not then taken for a stray one.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsSurrogate(text[i])) {
      text[i] = kReplacement;
    }
  }
}

enum class Destination { Text, FontTable, ColorTable, Skip };

// What a group scopes.
struct GroupState {
  // Copied whole when a group opens, so a nested group starts with its parent's destination and
  // format: all that lies inside a skipped group is skipped too.
  Destination destination = Destination::Text;
  int font = -1;  // -1: the document's default font
  int eastAsiaFont = -1;
  bool dbch = false;
  int halfPoints = kRtfDefaultHalfPoints;
  int color = -1;  // -1: automatic
  FontStyle style;
  int unicodeSkip = 1;
};

// A font table entry. A code page given outright wins over the one its charset leads to.
struct FontEntry {
  std::u16string name;
  int charset = 0;
  int codePage = 0;  // 0: from the charset
};

class Reader {
 public:
  explicit Reader(std::string_view bytes)
      : p_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(p_ + bytes.size()) {
    // There is at least one paragraph from the start, so back() is valid everywhere below, even
    // for input without a group.
    document_.paragraphs.emplace_back();
  }

  RtfDocument Read() {
    // Whatever precedes the first group is not part of the document.
    while (p_ < end_ && *p_ != '{') ++p_;
    while (p_ < end_ && !finished_) Step();
    // Input cut off before its last closing brace still has bytes waiting here; they are decoded
    // while their group counts as open, so the text read so far is kept.
    Flush();
    CloseParagraph();
    return std::move(document_);
  }

 private:
  void Step() {
    const unsigned char c = *p_;
    if (c == '{') {
      ++p_;
      OpenGroup();
    } else if (c == '}') {
      ++p_;
      CloseGroup();
    } else if (c == '\\') {
      ++p_;
      ControlAfterBackslash();
    } else {
      ++p_;
      // Line breaks in the source only wrap it. They are neither text nor counted as replacement
      // characters, so this test stands before Skipping().
      if (c == '\r' || c == '\n') return;
      if (Skipping()) return;
      TextByte(c, true);
    }
  }

  // --- groups

  void OpenGroup() {
    Flush();
    skipCount_ = 0;
    // Beyond the depth limit groups are merely counted, so that braces still pair up: two openings
    // too many raise overflow_ to 2, and the next two closings bring it back to 0 before the stack
    // is popped again.
    if (stack_.size() >= kRtfMaxGroupDepth || overflow_ > 0) {
      ++overflow_;
      return;
    }
    stack_.push_back(state_);
  }

  void CloseGroup() {
    Flush();
    skipCount_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (stack_.empty()) return;
    // Ends an entry that lacks its ';'. A nested \* group has the Skip destination by now, so
    // closing it leaves the entry around it open. This has to precede the restore, after which the
    // destination is the parent's.
    if (state_.destination == Destination::FontTable) CommitFont();
    state_ = stack_.back();
    stack_.pop_back();
    // The first group is the whole document; whatever follows its closing brace is ignored.
    if (stack_.empty()) finished_ = true;
  }

  bool Invisible() const {
    return overflow_ > 0 || stack_.empty() || state_.destination == Destination::Skip;
  }

  // One character of a \u replacement consumed, if any is pending.
  bool Skipping() {
    if (skipCount_ == 0) return false;
    --skipCount_;
    return true;
  }

  // --- control words and symbols

  void ControlAfterBackslash() {
    if (p_ >= end_) return;
    const unsigned char c = *p_;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      ControlWord();
      return;
    }
    ++p_;
    if (c == '\'') {
      HexByte();
      return;
    }
    if (Skipping()) return;
    ControlSymbol(c);
  }

  // \'hh: one byte of text. With fewer than two hex digits it is no byte
  // at all, and it does not count as a replacement character either.
  void HexByte() {
    int value = 0;
    int digits = 0;
    // Stops at the first byte that is no hex digit and leaves it for the next step: \'8z yields no
    // byte, and the z is read as text.
    while (digits < 2 && p_ < end_ && HexValue(*p_) >= 0) {
      value = value * 16 + HexValue(*p_);
      ++p_;
      ++digits;
    }
    if (digits < 2 || Skipping()) return;
    // Not literal, so an escaped semicolon stays part of a font name: \'3b is 3 * 16 + 11 = 59,
    // the code of ';', yet it does not end the entry.
    TextByte(static_cast<unsigned char>(value), false);
  }

  // A backslash before anything but a letter or a quote.
  void ControlSymbol(unsigned char c) {
    if (c == '\\' || c == '{' || c == '}') {
      // Joins the buffer without a flush, because in code page 932 these three codes can be the
      // second byte of a character: \'95 followed by an escaped backslash is the one character 95
      // 5C.
      TextByte(c, false);
      return;
    }
    Flush();
    switch (c) {
      case '~':
        Units(u"\u00A0");
        break;
      case '_':
        Units(u"\u2011");
        break;
      case '\r':
      case '\n':
        // A backslash at the end of a line breaks the paragraph. With CR LF the CR makes the
        // break, and Step drops the LF.
        Break();
        break;
      case '*':
        // Skips the rest of the group, whatever keyword comes next. In a group nested too deep
        // state_ still belongs to an outer group, which must not be silenced.
        if (!stack_.empty() && overflow_ == 0) state_.destination = Destination::Skip;
        break;
      default:  // \- and the symbols that show nothing
        break;
    }
  }

  static int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void ControlWord() {
    char name[kMaxWordLength + 1];
    std::size_t length = 0;
    while (p_ < end_ && ((*p_ >= 'a' && *p_ <= 'z') || (*p_ >= 'A' && *p_ <= 'Z'))) {
      // Letters past the limit are consumed but not kept. A name that reaches the limit is longer
      // than every entry of kWords, so cutting it cannot make it match one.
      if (length < kMaxWordLength) name[length++] = static_cast<char>(*p_);
      ++p_;
    }
    bool hasParameter = false;
    bool negative = false;
    long long parameter = 0;
    // A hyphen is a sign only when a digit follows; otherwise it stays in place and is read as
    // text.
    if (p_ + 1 < end_ && *p_ == '-' && p_[1] >= '0' && p_[1] <= '9') {
      negative = true;
      ++p_;
    }
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      hasParameter = true;
      // Capping at each digit keeps the next multiplication far from overflow, however many digits
      // follow.
      parameter = std::min(parameter * 10 + (*p_ - '0'), kParameterLimit);
      ++p_;
    }
    if (negative) parameter = -parameter;
    // One space ends the word and belongs to it; a second one is text.
    if (p_ < end_ && *p_ == ' ') ++p_;

    const Word* word = FindWord(std::string_view(name, length));
    // \bin's data is skipped even where the word itself is a replacement.
    if (word != nullptr && word->kind == Kind::Bin) {
      // The raw data may hold braces and backslashes, so it is jumped over rather than parsed. The
      // count is held between 0 and the bytes left, which keeps p_ from passing end_ or going
      // back.
      const long long available = end_ - p_;
      p_ += hasParameter ? std::clamp<long long>(parameter, 0, available) : 0;
    }
    if (Skipping()) return;
    // Bytes before the word still carry the old format and code page, so they are decoded before
    // Apply changes either.
    Flush();
    if (word != nullptr) Apply(*word, hasParameter, parameter);
  }

  // One flat switch over the keywords' kinds reads as their table does;
  // split, it would scatter one decision over several functions.
  // NOLINTNEXTLINE(readability-function-size)
  void Apply(const Word& word, bool hasParameter, long long parameter) {
    // Groups nested too deep have no state of their own to change.
    if (overflow_ > 0) return;
    // A switch is on without a number or with any number but 0: \b and \b1 set bold, \b0 clears
    // it.
    const bool on = !hasParameter || parameter != 0;
    GroupState& s = state_;
    switch (word.kind) {
      case Kind::SkipDestination:
        if (!stack_.empty()) s.destination = Destination::Skip;
        break;
      case Kind::FontTable:
        // A group already marked by \* stays skipped even when the table's keyword follows.
        if (!stack_.empty() && s.destination != Destination::Skip)
          s.destination = Destination::FontTable;
        break;
      case Kind::ColorTable:
        if (!stack_.empty() && s.destination != Destination::Skip) {
          s.destination = Destination::ColorTable;
          pendingColor_ = {};
          colorGiven_ = false;
        }
        break;
      case Kind::Bold:
        s.style.bold = on;
        break;
      case Kind::Italic:
        s.style.italic = on;
        break;
      case Kind::Underline:
        s.style.underline = on;
        break;
      case Kind::UnderlineNone:
        s.style.underline = false;
        break;
      case Kind::Strike:
        s.style.strikeOut = on;
        break;
      case Kind::Plain: {
        // Resets the character format field by field, since destination and unicodeSkip must
        // survive \plain.
        const GroupState fresh;
        s.font = fresh.font;
        s.eastAsiaFont = fresh.eastAsiaFont;
        s.dbch = fresh.dbch;
        s.halfPoints = fresh.halfPoints;
        s.color = fresh.color;
        s.style = fresh.style;
        break;
      }
      case Kind::FontSize:
        s.halfPoints = HalfPoints(hasParameter, parameter);
        break;
      case Kind::ColorIndex:
        // Kept as an index and looked up in CurrentFormat; -1, also the result of a missing
        // number, means automatic.
        s.color = hasParameter ? Clamp(parameter, -1, INT_MAX) : -1;
        break;
      case Kind::Font:
        if (s.destination == Destination::FontTable) {
          // Entries may follow one another without groups of their own, so a new number closes the
          // entry before it.
          CommitFont();
          fontNumber_ = Clamp(parameter, INT_MIN, INT_MAX);
          fontOpen_ = true;
        } else {
          s.font = Clamp(parameter, INT_MIN, INT_MAX);
        }
        break;
      case Kind::AssocFont:
        // With \dbch\af13 the text that follows uses font 13 until \loch, \hich or the like ends
        // the East Asian part; the plain \f font is kept beside it.
        if (s.dbch) s.eastAsiaFont = Clamp(parameter, INT_MIN, INT_MAX);
        break;
      case Kind::AssocSize:
        if (s.dbch) s.halfPoints = HalfPoints(hasParameter, parameter);
        break;
      case Kind::AssocBold:
        if (s.dbch) s.style.bold = on;
        break;
      case Kind::AssocItalic:
        if (s.dbch) s.style.italic = on;
        break;
      case Kind::Dbch:
        s.dbch = true;
        break;
      case Kind::EndDbch:
        s.dbch = false;
        break;
      case Kind::Par:
        Break();
        break;
      case Kind::Cell:
      case Kind::Row:
        // Writers differ in whether a cell's last paragraph ends in \par
        // before \cell: either way the cell makes one break, never an empty
        // line.
        if (!document_.paragraphs.back().runs.empty()) Break();
        break;
      case Kind::Char: {
        const char16_t unit[2] = {word.unit, 0};
        Units(unit);
        break;
      }
      case Kind::Unicode: {
        const auto unit = static_cast<char16_t>(static_cast<std::uint64_t>(parameter) & 0xFFFF);
        if (hasParameter) {
          // The closing 0 ends the view. A unit of 0 thus makes an empty view and adds no text.
          const char16_t text[2] = {unit, 0};
          Units(text);
        }
        skipCount_ = s.unicodeSkip;
        break;
      }
      case Kind::UnicodeSkip:
        s.unicodeSkip = Clamp(parameter, 0, INT_MAX);
        break;
      case Kind::Bin:
        break;
      case Kind::AnsiCodePage:
        if (hasParameter) ansiCodePage_ = Clamp(parameter, 0, INT_MAX);
        break;
      case Kind::DefaultFont:
        // Looked up when text is placed, so the default may be named before the font table defines
        // it.
        defaultFont_ = Clamp(parameter, INT_MIN, INT_MAX);
        break;
      case Kind::FontCharset:
        if (s.destination == Destination::FontTable) font_.charset = Clamp(parameter, 0, 255);
        break;
      case Kind::FontCodePage:
        if (s.destination == Destination::FontTable) font_.codePage = Clamp(parameter, 0, INT_MAX);
        break;
      case Kind::Red:
      case Kind::Green:
      case Kind::Blue:
        if (s.destination == Destination::ColorTable) {
          const auto v = static_cast<std::uint8_t>(Clamp(parameter, 0, 255));
          (word.kind == Kind::Red     ? pendingColor_.r
           : word.kind == Kind::Green ? pendingColor_.g
                                      : pendingColor_.b) = v;
          colorGiven_ = true;
        }
        break;
    }
  }

  static int HalfPoints(bool hasParameter, long long parameter) {
    if (!hasParameter || parameter <= 0) return kRtfDefaultHalfPoints;
    return Clamp(parameter, 2, kRtfMaxHalfPoints);
  }

  // --- text

  int CodePageOfFont(int number) const {
    const auto it = fonts_.find(number);
    if (it == fonts_.end()) return ansiCodePage_;
    return CodePageOf(it->second);
  }

  int CodePageOf(const FontEntry& font) const {
    // The font's own code page comes first, then its charset's row; a row with 0, or a charset not
    // in the table, falls back to the document's code page.
    if (font.codePage != 0) return font.codePage;
    for (const auto& row : kCharsetCodePages)
      if (row.charset == font.charset) return row.codePage != 0 ? row.codePage : ansiCodePage_;
    return ansiCodePage_;
  }

  int TextFont() const {
    if (state_.dbch && state_.eastAsiaFont >= 0) return state_.eastAsiaFont;
    return state_.font >= 0 ? state_.font : defaultFont_;
  }

  // A byte of text; literal bytes end font and colour entries at ';'.
  void TextByte(unsigned char c, bool literal) {
    if (Invisible()) return;
    switch (state_.destination) {
      case Destination::ColorTable:
        if (literal && c == ';') {
          // Every ';' adds an entry, also an empty one, since \cf counts them from 0: in
          // {\colortbl;\red255\green0\blue0;} entry 0 is automatic and entry 1 is red.
          colors_.push_back(colorGiven_ ? std::optional<Rgb>(pendingColor_) : std::nullopt);
          pendingColor_ = {};
          colorGiven_ = false;
        }
        return;
      case Destination::FontTable:
        if (literal && c == ';') {
          Flush();
          CommitFont();
          return;
        }
        // A font's name is written in that font's own code page: with \fcharset128 it is decoded
        // as 932.
        Buffer(c, CodePageOf(font_));
        return;
      case Destination::Text:
        Buffer(c, CodePageOfFont(TextFont()));
        return;
      case Destination::Skip:
        return;
    }
  }

  void Buffer(unsigned char c, int codePage) {
    // Bytes wait here because one character may take two of them: \'82\'a0 must reach the decoder
    // together to give U+3042. Bytes of different code pages cannot share a buffer.
    if (!pendingBytes_.empty() && codePage != pendingCodePage_) Flush();
    pendingCodePage_ = codePage;
    pendingBytes_ += static_cast<char>(c);
  }

  void Flush() {
    if (pendingBytes_.empty()) return;
    const std::u16string units = Decode(pendingBytes_, pendingCodePage_);
    pendingBytes_.clear();
    Units(units);
  }

  // Decoded units, to wherever the group's text goes.
  void Units(std::u16string_view units) {
    if (Invisible()) return;
    if (state_.destination == Destination::FontTable) {
      // Text in the font table outside an entry opened by \f has no font to name and is dropped.
      if (!fontOpen_) return;
      for (const char16_t u : units)
        if (u >= 0x20) font_.name += u;
      return;
    }
    if (state_.destination != Destination::Text) return;
    for (char16_t u : units) {
      // The Unicode line and paragraph separators break as \par does, so no run holds a break of
      // its own.
      if (u == u'\u2028' || u == u'\u2029') {
        Break();
        continue;
      }
      // Control characters other than the tab are dropped, while noncharacters are replaced, which
      // keeps their place in the text.
      if (u < 0x20 && u != u'\t') continue;
      if ((u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE) u = kReplacement;
      AppendVisible(u);
    }
  }

  void AppendVisible(char16_t u) {
    RtfParagraph& paragraph = document_.paragraphs.back();
    const RtfFormat& format = CurrentFormat();
    // A run is opened when the first visible unit arrives, so a format change without text leaves
    // no empty run, and equal formats on both sides of a control word share one.
    if (paragraph.runs.empty() || paragraph.runs.back().format != format)
      paragraph.runs.push_back({format, {}});
    paragraph.runs.back().text += u;
  }

  // Rebuilt only when the group state it comes from has changed.
  const RtfFormat& CurrentFormat() {
    const int font = TextFont();
    // Font and colour are compared by number, since format_ holds only the face and colour they
    // were resolved to.
    if (!formatValid_ || font != formatFont_ || state_.halfPoints != format_.halfPoints ||
        state_.color != formatColor_ || !(state_.style == format_.style)) {
      const auto f = fonts_.find(font);
      format_.face = f != fonts_.end() ? f->second.name : std::u16string();
      format_.halfPoints = state_.halfPoints;
      // An index past the end of the colour table shows as automatic.
      format_.color = state_.color >= 0 && static_cast<std::size_t>(state_.color) < colors_.size()
                          ? colors_[static_cast<std::size_t>(state_.color)]
                          : std::nullopt;
      format_.style = state_.style;
      formatFont_ = font;
      formatColor_ = state_.color;
      formatValid_ = true;
    }
    return format_;
  }

  void Break() {
    // Breaks inside tables, skipped groups or groups nested too deep make no paragraph.
    if (Invisible() || state_.destination != Destination::Text) return;
    CloseParagraph();
    const RtfFormat& format = CurrentFormat();
    document_.paragraphs.back().breakFormat = format;
    // Until its own break, a paragraph ends in the format it starts with.
    document_.paragraphs.emplace_back().breakFormat = format;
  }

  void CloseParagraph() {
    for (RtfRun& run : document_.paragraphs.back().runs) RepairSurrogates(run.text);
  }

  void CommitFont() {
    if (fontOpen_) {
      Flush();
      FontEntry entry = font_;
      while (!entry.name.empty() && entry.name.back() == u' ') entry.name.pop_back();
      // Spaces around the name are source layout, and a face name that kept them would differ from
      // the font's own.
      while (!entry.name.empty() && entry.name.front() == u' ')
        entry.name.erase(entry.name.begin());
      // A number defined twice keeps its later entry.
      fonts_[fontNumber_] = std::move(entry);
      // A font defined now may be the one the current format names.
      formatValid_ = false;
    }
    // Done even when no entry was open, so a charset read before \f does not leak into a later
    // entry.
    font_ = {};
    fontOpen_ = false;
  }

  // Both point into the caller's bytes, which must stay alive until Read() returns.
  const unsigned char* p_;
  const unsigned char* end_;
  bool finished_ = false;

  // The saved states of the enclosing groups; the current group's own is state_. Empty means
  // outside the document.
  std::vector<GroupState> stack_;
  std::size_t overflow_ = 0;
  GroupState state_;
  int skipCount_ = 0;

  int ansiCodePage_ = kDefaultCodePage;
  int defaultFont_ = -1;
  std::map<int, FontEntry> fonts_;
  // The entry being read; it reaches fonts_ under fontNumber_ when CommitFont runs with fontOpen_
  // set.
  FontEntry font_;
  int fontNumber_ = 0;
  bool fontOpen_ = false;
  std::vector<std::optional<Rgb>> colors_;
  Rgb pendingColor_;
  bool colorGiven_ = false;

  // Text bytes not decoded yet, all in pendingCodePage_.
  std::string pendingBytes_;
  int pendingCodePage_ = kDefaultCodePage;

  // The last format built. It stands while formatValid_ is set and the font, colour, size and
  // style it was built from are unchanged.
  RtfFormat format_;
  bool formatValid_ = false;
  int formatFont_ = -1;
  int formatColor_ = -1;

  RtfDocument document_;
};

}  // namespace

// For input shorter than five bytes substr gives what there is, so the comparison fails without
// reading past the end.
bool IsRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

// The signature is not checked here: bytes without an opening brace give a document of one empty
// paragraph.
RtfDocument ReadRtf(std::string_view bytes) { return Reader(bytes).Read(); }

std::u16string RtfVisibleText(const RtfDocument& document) {
  std::u16string text;
  for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
    // Breaks stand between paragraphs only, so three paragraphs give two. A document whose text
    // ends in \par has an empty last paragraph, and its text therefore ends in a line break.
    if (i > 0) text += u'\n';
    for (const RtfRun& run : document.paragraphs[i].runs) text += run.text;
  }
  return text;
}

}  // namespace pelorin
