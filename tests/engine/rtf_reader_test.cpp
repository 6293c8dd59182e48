// SPDX-License-Identifier: MIT
#include "engine/rtf_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/text_codec.h"

namespace pelorin {
namespace {

// A missing fixture is reported by name but does not stop the caller, which then gets an empty
// string. The caller's own checks have to cope with that.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(PELORIN_TEST_DATA) + "/rtf/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Turns UTF-16 into something a failure message can show in readable form.
std::string Utf8(const std::u16string& s) { return Utf16ToUtf8(s); }

// The format of every unit of the document, in text order (breaks left out).
std::vector<RtfFormat> UnitFormats(const RtfDocument& document) {
  std::vector<RtfFormat> formats;
  for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
    // The visible text has one line break between paragraphs. This placeholder stands for it, so
    // that index i means the same unit in both: paragraphs "ab" and "c" give four entries, the
    // third being the break.
    if (i > 0) formats.push_back({});
    for (const RtfRun& run : document.paragraphs[i].runs)
      formats.insert(formats.end(), run.text.size(), run.format);
  }
  return formats;
}

// Every unit of the first occurrence of piece in the document's text has the
// format expected.
void ExpectFormat(const RtfDocument& document, const std::u16string& piece,
                  const RtfFormat& expected) {
  const std::u16string text = RtfVisibleText(document);
  const std::size_t at = text.find(piece);
  // Has to stop the function, because npos as a start index would make the loop below meaningless.
  ASSERT_NE(at, std::u16string::npos) << Utf8(piece);
  const std::vector<RtfFormat> formats = UnitFormats(document);
  // The formats are indexed by positions in the text, so the two must have equal lengths before
  // the loop may run.
  ASSERT_EQ(formats.size(), text.size());
  for (std::size_t i = at; i < at + piece.size(); ++i) {
    EXPECT_EQ(Utf8(formats[i].face), Utf8(expected.face)) << Utf8(piece);
    EXPECT_EQ(formats[i].halfPoints, expected.halfPoints) << Utf8(piece);
    EXPECT_EQ(formats[i].color.has_value(), expected.color.has_value()) << Utf8(piece);
    // A color that only one side has was already reported above. Reading an empty optional here
    // would be undefined.
    if (formats[i].color && expected.color) {
      EXPECT_TRUE(*formats[i].color == *expected.color) << Utf8(piece);
    }
    EXPECT_TRUE(formats[i].style == expected.style) << Utf8(piece);
  }
}

// The four flags are, in order, bold, italic, underline and strike-through. The constants below
// rely on that order, and this one leaves all of them false.
constexpr FontStyle kRegular{};
constexpr FontStyle kBold{true, false, false, false};
constexpr FontStyle kItalic{false, true, false, false};
constexpr FontStyle kBoldItalic{true, true, false, false};
constexpr FontStyle kUnderline{false, false, true, false};
constexpr FontStyle kStrike{false, false, false, true};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// A piece of the text and the format of all its units. The check looks at the first occurrence, so
// a piece that appears more than once has to be chosen with that in mind. Sizes are in half
// points: 24 means 12 points.
struct Spot {
  std::u16string piece;
  RtfFormat format;
};

// A fixture file, the whole text it must show, and the pieces whose format is checked. Formats
// outside those pieces are not compared.
struct FixtureCase {
  const char* file;
  std::u16string text;
  std::vector<Spot> spots;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class RtfFixture : public ::testing::TestWithParam<FixtureCase> {};

// IsRtf is asserted first, so a fixture that could not be read, and so came back empty, ends the
// test here and not in a long comparison of texts.
TEST_P(RtfFixture, ReadsTheVisibleTextWithItsFormats) {
  const FixtureCase& c = GetParam();
  const std::string bytes = ReadFixture(c.file);
  ASSERT_TRUE(IsRtf(bytes));
  const RtfDocument document = ReadRtf(bytes);
  EXPECT_EQ(Utf8(RtfVisibleText(document)), Utf8(c.text));
  for (const Spot& spot : c.spots) ExpectFormat(document, spot.piece, spot.format);
}

// A cut file shows what could be read: the text before the cut, its last
// character possibly different (a cut "\u12398" reads as "\u123", a cut
// double-byte pair as one invalid byte).
TEST_P(RtfFixture, EveryTruncationReadsAsTheTextBeforeTheCut) {
  const std::string bytes = ReadFixture(GetParam().file);
  const std::u16string full = RtfVisibleText(ReadRtf(bytes));
  // Cuts after each byte, from nothing at all up to the whole file. The views share one buffer, so
  // the prefixes are not copied here.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const std::u16string text = RtfVisibleText(ReadRtf(std::string_view(bytes).substr(0, n)));
    // The number of units that must agree: all but the last, which the cut may have changed. With
    // five units the first four are compared. The test for empty text keeps the unsigned size from
    // wrapping round.
    const std::size_t sure = text.empty() ? 0 : text.size() - 1;
    // A cut may never add text. This also keeps the substr on the full text within its bounds.
    ASSERT_LE(text.size(), full.size()) << "cut at " << n;
    ASSERT_EQ(Utf8(text.substr(0, sure)), Utf8(full.substr(0, sure))) << "cut at " << n;
  }
}

// The two AbiWord fixtures expect the same text apart from one character: code page 932 has no 😀,
// so the first expects a question mark where the second has the emoji. That emoji takes two UTF-16
// units, and both must have the format given for it.
INSTANTIATE_TEST_SUITE_P(
    MadeByWordProcessors, RtfFixture,
    ::testing::Values(
        FixtureCase{"libreoffice_fcharset128.txt",
                    u"表の中の文字を数えます。\n太字の赤と斜体と下線と取り消し。\n",
                    {{u"表の中の文字", {u"ＭＳ Ｐゴシック", 28, std::nullopt, kRegular}},
                     {u"太字の赤", {u"IPAGothic", 24, kRed, kBold}},
                     {u"斜体", {u"Liberation Serif", 24, std::nullopt, kItalic}},
                     {u"下線", {u"Liberation Serif", 24, std::nullopt, kUnderline}},
                     {u"取り消し", {u"Liberation Serif", 24, std::nullopt, kStrike}}}},
        FixtureCase{"abiword_ansicpg932.txt",
                    u"表の中の文字を数えます。 ABC\n斜体と下線。?\n\n\n\n",
                    {{u"表の中の", {u"MS Gothic", 24, std::nullopt, kRegular}},
                     {u"文字", {u"MS Gothic", 24, std::nullopt, kBold}},
                     {u"斜体", {u"Liberation Serif", 24, kRed, kItalic}},
                     {u"下線", {u"Liberation Serif", 24, kRed, kUnderline}}}},
        FixtureCase{"abiword_negative_u.txt",
                    u"表の中の文字を数えます。 ABC\n斜体と下線。😀\n\n\n\n",
                    {{u"表", {u"MS Gothic", 24, std::nullopt, kRegular}},
                     {u"😀", {u"Liberation Serif", 24, kRed, kRegular}}}},
        FixtureCase{"libreoffice_table_picture.txt",
                    u"前の段落絵の後\n表\n太字の表\n左下\n青\n後の段落\n",
                    {{u"太字", {u"Liberation Serif", 24, std::nullopt, kBold}},
                     {u"の表", {u"Liberation Serif", 24, std::nullopt, kRegular}},
                     {u"青", {u"Liberation Serif", 24, kBlue, kRegular}}}},
        FixtureCase{
            "pandoc_field_line_table.txt",
            u"一行目\n改行の後、斜体と太字の斜体。\nリンクの文字と取り消し。\n左\n右\n表\n😀\n\n",
            {{u"斜体と", {u"Helvetica", 24, std::nullopt, kItalic}},
             {u"太字の斜体", {u"Helvetica", 24, std::nullopt, kBoldItalic}},
             {u"リンクの文字", {u"Helvetica", 24, std::nullopt, kUnderline}},
             {u"取り消し", {u"Helvetica", 24, std::nullopt, kStrike}}}}));

// A small document written in the test itself. In its source each backslash is doubled, so "\\'95"
// stands for the RTF escape \'95.
struct TextCase {
  const char* name;
  std::string rtf;
  std::u16string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class RtfText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfText, ReadsTheVisibleText) {
  const std::u16string text = RtfVisibleText(ReadRtf(GetParam().rtf));
  // Compared unit by unit: UTF-8 has no form for a lone surrogate.
  EXPECT_TRUE(text == GetParam().text) << Utf8(text) << " instead of " << Utf8(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(
        TextCase{"NegativeUnicodeIsPlus65536", "{\\rtf1\\u-30616?}", u"表"},
        TextCase{"UnicodeAbove32767ReadsTheSame", "{\\rtf1\\u34920?}", u"表"},
        TextCase{"UcTwoSkipsAHexPair", "{\\rtf1\\uc2\\u34920\\'95\\'5cX}", u"表X"},
        TextCase{"AHexPairCutShortIsNoReplacement", "{\\rtf1\\uc1\\u34920\\'4xy}", u"表y"},
        TextCase{"UcZeroSkipsNothing", "{\\rtf1\\uc0\\u34920 X}", u"表X"},
        TextCase{"ReplacementSkipCountsAControlWord", "{\\rtf1\\u34920\\par X}", u"表X"},
        TextCase{"ReplacementSkipEndsAtABrace", "{\\rtf1{\\uc3\\u34920 a}b}", u"表b"},
        TextCase{"UcIsScopedByItsGroup", "{\\rtf1{\\uc0}\\u34920 ab}", u"表b"},
        TextCase{"HexPairDefaultsToCodePage932", "{\\rtf1 \\'95\\'5c}", u"表"},
        TextCase{"HexBytesUnderCodePage1252", "{\\rtf1\\ansi\\ansicpg1252 \\'e9\\'80\\'9f}",
                 u"é€Ÿ"},
        TextCase{"FcharsetOverridesTheDocumentCodePage",
                 "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}"
                 "\\f1\\'95\\'5c\\f0\\'e9}",
                 u"表é"},
        TextCase{"CpgOfAFontOverridesItsCharset",
                 "{\\rtf1\\ansicpg932{\\fonttbl{\\f0\\fcharset128\\cpg1252 A;}}\\f0\\'e9}", u"é"},
        TextCase{"UnsupportedCodePageGivesQuestionMarks", "{\\rtf1\\ansicpg1251 \\'c0b}", u"?b"},
        TextCase{"TrailByteWrittenAsAnEscapedBackslash", "{\\rtf1 \\'95\\\\}", u"表"},
        TextCase{"TrailByteWrittenLiterally", "{\\rtf1 \\'83A}", u"ア"},
        TextCase{"ControlSymbols", "{\\rtf1 a\\~b\\-c\\_d\\\\\\{\\}}", u"a\u00A0bc\u2011d\\{}"},
        TextCase{"BreaksAndTabs", "{\\rtf1 a\\line b\\tab c\\page d\\par e\\sect f\\\nz}",
                 u"a\nb\tc\nd\ne\nf\nz"},
        TextCase{"SymbolWords",
                 "{\\rtf1\\lquote\\rquote\\ldblquote\\rdblquote\\emdash\\endash\\bullet}",
                 u"‘’“”—–•"},
        TextCase{"UnknownWordsAndTheirDelimiterVanish", "{\\rtf1\\foo123 a\\bar-5 b\\baz c}",
                 u"abc"},
        TextCase{"RawLineBreaksAreNotText", "{\\rtf1 a\r\nb\rc\nd}", u"abcd"},
        TextCase{
            "InvisibleDestinations",
            "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
            "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\*\\generator G;}"
            "{\\pict\\pngblip 0a0b}{\\object{\\objdata 00}{\\result R}}{\\header H}{\\footer F}"
            "{\\footnote N}{\\*\\unknown U}{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt "
            "shown}}text}",
            u"showntext"},
        TextCase{"FieldInstructionWithoutStarIsInvisible",
                 "{\\rtf1{\\field{\\fldinst PAGE}{\\fldrslt 7}}}", u"7"},
        TextCase{"BinDataMayHoldBraces", "{\\rtf1 x{\\pict\\bin4 }}{{}y}", u"xy"},
        TextCase{"AbsurdBinLengthStopsAtTheEnd", "{\\rtf1 x{\\pict\\bin99999999999999999999 abc}}",
                 u"x"},
        TextCase{"ControlUnitsDroppedAndSeparatorsBreak",
                 "{\\rtf1\\uc0 a\\u10 b\\u13 c\\u8232 d\\u8233 e\\'01f\\u9 g}", u"abc\nd\nef\tg"},
        TextCase{"NoncharactersAndLoneSurrogatesReadAsReplacement",
                 "{\\rtf1\\uc0 a\\u-560 b\\u-1 c\\u-10179 d\\u-9000 e\\u-10179\\u-8704 f}",
                 u"a\uFFFDb\uFFFDc\uFFFDd\uFFFDe😀f"},
        TextCase{"TextAfterTheDocumentIsIgnored", "{\\rtf1 a}b{c}", u"a"},
        TextCase{"StrayClosingBracesAreHarmless", "{\\rtf1 a}}}", u"a"},
        TextCase{"MissingClosingBracesShowWhatWasRead", "{\\rtf1 a{\\b b{\\i c", u"abc"},
        TextCase{"JustTheHeader", "{\\rtf", u""},
        TextCase{"TruncatedHexAndBackslash", "{\\rtf1 a\\'4", u"a"},
        TextCase{"TrailingBackslash", "{\\rtf1 a\\", u"a"},
        TextCase{"AbsurdParametersAndLongWords",
                 "{\\rtf1\\fs99999999999999999999999 a{\\uc99999999999\\u65 cd}e"
                 "\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1 f}",
                 u"aAef"},
        TextCase{"TableCellsEndTheirParagraphs",
                 "{\\rtf1\\trowd\\cellx100\\cellx200\\pard\\intbl a\\cell b\\par\\cell\\cell\\row"
                 "\\pard after\\par}",
                 u"a\nb\nafter\n"}));

// Wraps inner in balanced groups: Nested(3, "in") gives "{{{in}}}".
std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(depth), '{') + inner +
         std::string(static_cast<std::size_t>(depth), '}');
}

TEST(RtfReader, GroupsNestedBeyondTheBoundAreInvisibleAndTheRestStillReads) {
  const int depthLimit = static_cast<int>(kRtfMaxGroupDepth);
  // The document's own group is one level, so depthLimit - 2 more stay inside the bound and "in"
  // is read. The other two go past it and must vanish. Their closing braces still have to be
  // matched, or "after" would be lost. The 100000 levels would also strain the stack of a reader
  // that recursed once for each group.
  const std::string rtf = "{\\rtf1 " + Nested(depthLimit - 2, "in") +
                          Nested(depthLimit + 10, "deep") + Nested(100000, "deeper") + "after}";
  EXPECT_EQ(Utf8(RtfVisibleText(ReadRtf(rtf))), "inafter");
}

// The innermost group turns on bold and ends with the mark of a skippable destination. Neither may
// outlive the closing braces: x has to be visible and regular. No font table exists here, so the
// expected face is empty.
TEST(RtfReader, FormatsSetTooDeepDoNotLeakOut) {
  const std::string rtf =
      "{\\rtf1 " + Nested(static_cast<int>(kRtfMaxGroupDepth) + 5, "\\b\\*") + "x}";
  const RtfDocument document = ReadRtf(rtf);
  EXPECT_EQ(Utf8(RtfVisibleText(document)), "x");
  ExpectFormat(document, u"x", {u"", 24, std::nullopt, kRegular});
}

// Each letter occurs once, so ExpectFormat can find it by itself, and each is written after one
// more change. The group around c shows scoping: d is back at 30 half points and red. \plain then
// returns to the \deff0 font, 24 half points, no color and no style.
TEST(RtfReader, FormatWordsSetAndClearTheFormatAndGroupsScopeIt) {
  const std::string rtf =
      "{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset128 \\'82\\'6c\\'82\\'72 "
      "\\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}{\\colortbl;\\red255\\green0\\blue0;"
      "\\red0\\green0\\blue255;}"
      "\\f1\\fs30\\cf1\\b\\i\\ul\\strike a\\b0\\i0\\ulnone\\strike0 b{\\cf2\\uldb\\fs20 "
      "c}d\\ul0\\plain e"
      "\\cf0 f\\cf9 g\\fs0 h\\f7 i}";
  const RtfDocument document = ReadRtf(rtf);
  ASSERT_EQ(Utf8(RtfVisibleText(document)), "abcdefghi");
  // The name is given in the font table as code page 932 bytes, so this also checks that font
  // names are decoded by their own charset.
  const std::u16string gothic = u"ＭＳ ゴシック";
  ExpectFormat(document, u"a", {gothic, 30, kRed, {true, true, true, true}});
  ExpectFormat(document, u"b", {gothic, 30, kRed, kRegular});
  ExpectFormat(document, u"c", {gothic, 20, kBlue, kUnderline});
  ExpectFormat(document, u"d", {gothic, 30, kRed, kRegular});
  ExpectFormat(document, u"e", {u"Arial", 24, std::nullopt, kRegular});
  ExpectFormat(document, u"f", {u"Arial", 24, std::nullopt, kRegular});  // entry 0 is automatic
  ExpectFormat(document, u"g", {u"Arial", 24, std::nullopt, kRegular});  // beyond the table
  // \fs0 is no usable size, so the text stays at 24 half points.
  ExpectFormat(document, u"h", {u"Arial", 24, std::nullopt, kRegular});
  ExpectFormat(document, u"i", {u"", 24, std::nullopt, kRegular});  // not in the font table
}

// The words \af, \afs, \ab and \ai count after \dbch and are ignored after \loch or \rtlch. So x
// takes the East font, 28 half points and bold italic, while y and z stay as they were. For w,
// \loch returns to the West font, but the bold set under \dbch remains.
TEST(RtfReader, AssociatedPropertiesApplyToEastAsianTextOnly) {
  const std::string rtf =
      "{\\rtf1{\\fonttbl{\\f0 West;}{\\f1\\fcharset128 East;}}\\f0"
      "{\\dbch\\af1\\afs28\\ab\\ai x}{\\loch\\af1\\afs40\\ab y}{\\rtlch\\ab\\afs40 z}"
      "{\\dbch\\af1\\ab\\loch w}}";
  const RtfDocument document = ReadRtf(rtf);
  ASSERT_EQ(Utf8(RtfVisibleText(document)), "xyzw");
  ExpectFormat(document, u"x", {u"East", 28, std::nullopt, kBoldItalic});
  ExpectFormat(document, u"y", {u"West", 24, std::nullopt, kRegular});
  ExpectFormat(document, u"z", {u"West", 24, std::nullopt, kRegular});
  ExpectFormat(document, u"w", {u"West", 24, std::nullopt, kBold});
}

// The text has three paragraphs: a, an empty one and b. The empty one has no run to carry a size,
// so the 40 half points in force at its \par are kept in breakFormat. The group ends after that,
// and b is back at 24.
TEST(RtfReader, AnEmptyParagraphKeepsTheFormatOfItsBreak) {
  const RtfDocument document = ReadRtf("{\\rtf1 a\\par{\\fs40\\par}b}");
  // Must be an ASSERT, because the lines below index paragraphs 1 and 2.
  ASSERT_EQ(document.paragraphs.size(), 3u);
  EXPECT_TRUE(document.paragraphs[1].runs.empty());
  EXPECT_EQ(document.paragraphs[1].breakFormat.halfPoints, 40);
  EXPECT_EQ(document.paragraphs[2].runs.at(0).format.halfPoints, 24);
}

// The first bytes of a file and whether they count as RTF.
struct SniffCase {
  const char* name;
  std::string bytes;
  bool rtf;
};

void PrintTo(const SniffCase& c, std::ostream* os) { *os << c.name; }

class RtfSniff : public ::testing::TestWithParam<SniffCase> {};

// Decides by the leading bytes alone; the rest of the document need not be complete or valid.
TEST_P(RtfSniff, IsRtfOnlyWhenTheBytesBeginWithTheHeader) {
  EXPECT_EQ(IsRtf(GetParam().bytes), GetParam().rtf);
}

// The header is the five bytes "{\rtf", in lower case and without a version number. With exactly
// those five the answer is yes, with the first four it is no. A space or a byte order mark in
// front is enough to make it no.
INSTANTIATE_TEST_SUITE_P(Cases, RtfSniff,
                         ::testing::Values(SniffCase{"Header", "{\\rtf1\\ansi x}", true},
                                           SniffCase{"BareHeader", "{\\rtf", true},
                                           SniffCase{"CutHeader", "{\\rt", false},
                                           SniffCase{"Empty", "", false},
                                           SniffCase{"LeadingSpace", " {\\rtf1", false},
                                           SniffCase{"ByteOrderMark", "\xEF\xBB\xBF{\\rtf1", false},
                                           SniffCase{"UpperCase", "{\\RTF1", false},
                                           SniffCase{"PlainText", "表の文字", false}));

}  // namespace
}  // namespace pelorin
