// SPDX-License-Identifier: MIT
#include "engine/text_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pelorin {
namespace {

// ---------------------------------------------------------------------------
// Code page 932 against the reference table written by
// scripts/make-cp932-golden.py (Python's cp932 codec for decoding, Windows'
// choice among several forms for encoding).

struct GoldenEntry {
  std::string bytes;    // one or two bytes
  char16_t unit;        // what they decode to
  std::string written;  // what encoding `unit` writes
};

// Takes two digits for each byte, so "82A0" gives the bytes 82 and A0. An odd digit at the end is
// dropped, empty text gives no bytes, and a pair such as "zz" makes std::stoi throw.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Each line holds the bytes and the unit in hex, and may go on with ">" and the bytes that
// encoding writes instead. A file that cannot be opened gives an empty table rather than an error,
// which the count test below turns into a failure. An empty line makes std::stoi throw, since it
// has no unit to parse.
std::vector<GoldenEntry> ReadGolden() {
  std::ifstream in(PELORIN_TEST_DATA "/cp932/cp932-golden.txt");
  std::vector<GoldenEntry> entries;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string bytes, unit, arrow, written;
    fields >> bytes >> unit >> arrow >> written;
    // `written` starts out equal to `bytes`, the case of a character that encodes back to the form
    // it was read from. On a line without an arrow the last two fields stay empty and this value
    // is kept.
    GoldenEntry e{FromHex(bytes), static_cast<char16_t>(std::stoi(unit, nullptr, 16)),
                  FromHex(bytes)};
    if (arrow == ">") e.written = FromHex(written);
    entries.push_back(e);
  }
  return entries;
}

// The file is read once, at the first call, and the table then lives until the program ends, so
// references to its entries stay valid.
const std::vector<GoldenEntry>& Golden() {
  static const std::vector<GoldenEntry> entries = ReadGolden();
  return entries;
}

// Builds a new map at every call, so a test takes it once before its loop. One-byte and two-byte
// keys cannot collide, and a pair missing from the map is one the table does not assign.
std::map<std::string, char16_t> GoldenByBytes() {
  std::map<std::string, char16_t> byBytes;
  for (const GoldenEntry& e : Golden()) byBytes[e.bytes] = e.unit;
  return byBytes;
}

// Makes failures readable, since raw code page bytes would print badly. The loop variable is
// unsigned so that A0 does not turn negative, int{b} prints a number instead of a character, and
// the added zero keeps two digits for each byte: 0D, not D.
std::string Hex(const std::string& bytes) {
  std::ostringstream s;
  s << std::hex << std::uppercase;
  for (unsigned char b : bytes) s << (b < 16 ? "0" : "") << int{b};
  return s.str();
}

TEST(Cp932Golden, TableHoldsEverySingleByteAndTheDoubleByteCharacters) {
  // Guards the tests below against a missing or truncated reference file.
  std::size_t singles = 0, pairs = 0;
  // The conditional picks which counter to raise; whatever is not one byte long counts as a pair.
  for (const GoldenEntry& e : Golden()) (e.bytes.size() == 1 ? singles : pairs)++;
  EXPECT_EQ(singles, 196u);  // 256 bytes less the 60 lead bytes
  EXPECT_EQ(pairs, 9604u);
}

TEST(Cp932Decode, EveryByteThatIsNotALeadByteDecodesAsTheReferenceSays) {
  const auto golden = GoldenByBytes();
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    if (IsCp932LeadByte(static_cast<unsigned char>(b))) continue;
    // ASSERT rather than EXPECT, because golden.at() on the next line throws for a missing byte.
    ASSERT_EQ(golden.count(byte), 1u) << Hex(byte);
    EXPECT_EQ(DecodeCp932(byte), std::u16string(1, golden.at(byte))) << Hex(byte);
  }
}

// Each lead byte is tried with the 188 trails from 40 to FC without 7F. The 60 leads make 11280
// pairs, of which 9604 are in the table; the other 1676 must give a single U+30FB for both bytes.
TEST(Cp932Decode, EveryLeadAndTrailPairDecodesAsTheReferenceSaysOrAsOneMiddleDot) {
  const auto golden = GoldenByBytes();
  int assigned = 0;
  for (int lead = 0; lead < 256; ++lead) {
    if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const auto it = golden.find(pair);
      const std::u16string expected(1, it != golden.end() ? it->second : u'\u30FB');
      EXPECT_EQ(DecodeCp932(pair), expected) << Hex(pair);
      // Adds 1 for a pair found in the table. The total checked at the end shows that no pair of
      // the table lies outside the ranges of these loops.
      assigned += it != golden.end();
    }
  }
  EXPECT_EQ(assigned, 9604);
}

// Decodes the whole table as one string, so the decoder has to find the borders between characters
// itself. One character split wrongly would shift those after it, which the tests on single
// characters cannot show.
TEST(Cp932Decode, ATextOfManyCharactersDecodesAsItsCharactersOneByOne) {
  std::string bytes;
  std::u16string expected;
  for (const GoldenEntry& e : Golden()) {
    if (e.bytes == std::string(1, '\0')) continue;
    bytes += e.bytes;
    expected += e.unit;
  }
  EXPECT_EQ(DecodeCp932(bytes), expected);
}

TEST(Cp932Encode, EveryCharacterIsWrittenInTheFormWindowsWrites) {
  // Several byte forms may decode to the same unit. Each such entry has to encode to its `written`
  // form, which may differ from the bytes it was read from.
  for (const GoldenEntry& e : Golden())
    EXPECT_EQ(Hex(EncodeCp932(std::u16string(1, e.unit))), Hex(e.written))
        << "U+"
        << Hex(std::string{static_cast<char>(e.unit >> 8), static_cast<char>(e.unit & 0xFF)});
}

// Checks both directions: a byte is a lead byte exactly when the table has no entry for it alone.
// The decoding tests above choose their bytes with IsCp932LeadByte, so a byte it sorted wrongly
// could slip past them without this test.
TEST(Cp932LeadByte, IsExactlyTheBytesThatDoNotStandAlone) {
  const auto golden = GoldenByBytes();
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(IsCp932LeadByte(static_cast<unsigned char>(b)), golden.count(byte) == 0) << Hex(byte);
  }
}

// ---------------------------------------------------------------------------
// The bytes the reference leaves out: Windows' overrides and the invalid
// sequences.

struct DecodeCase {
  // Becomes the end of the test's name, so it must be unique within its list and hold no spaces or
  // punctuation.
  const char* name;
  // A hex escape takes in every hex digit that follows, so "\x82" and "1" have to be separate
  // literals. Text with a NUL inside needs the constructor with a length, as the plain conversion
  // from a literal stops at the first NUL.
  std::string bytes;
  std::u16string text;
};

// Empty on purpose: it only ties the suite's name to its parameter type. A second suite over the
// same struct needs a class of its own, or it would run these cases too.
class Cp932DecodeCase : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932DecodeCase, DecodesAsWindowsDoes) {
  EXPECT_EQ(DecodeCp932(GetParam().bytes), GetParam().text);
}

// The user area gives 188 units to each lead. F0 80 is 64 places after F0 40, less one for the
// skipped 7F, so 63 or 3F: U+E03F. The ten leads F0 to F9 hold 1880 units, ending at U+E757. For a
// pair that means nothing, the second byte decides: from 40 to FC without 7F it is swallowed into
// the one dot, otherwise the lead alone becomes the dot and the next byte is decoded by itself. So
// 82 41 is one dot, but 82 3F is a dot and "?".
INSTANTIATE_TEST_SUITE_P(
    OverridesAndInvalidBytes, Cp932DecodeCase,
    ::testing::Values(
        DecodeCase{"Byte80IsU0080", "a\x80z", u"a\u0080z"},
        DecodeCase{"ByteA0IsUF8F0", "\xA0", u"\uF8F0"},
        DecodeCase{"BytesFDToFFAreUF8F1ToUF8F3", "\xFD\xFE\xFF", u"\uF8F1\uF8F2\uF8F3"},
        DecodeCase{"UserAreaStartsAtUE000", "\xF0\x40", u"\uE000"},
        DecodeCase{"UserAreaSkipsTrail7F", "\xF0\x80", u"\uE03F"},
        DecodeCase{"UserAreaEndsAtUE757", "\xF9\xFC", u"\uE757"},
        DecodeCase{"UnassignedRowIsOneDotForBothBytes", "\x85\x40z", u"\u30FBz"},
        DecodeCase{"UnassignedCellIsOneDotForBothBytes", "\x81\xAD", u"\u30FB"},
        DecodeCase{"PairPastTheIbmExtensionsIsOneDot", "\xFC\x4C", u"\u30FB"},
        DecodeCase{"LeadBeforeAsciiLetterSwallowsIt", "\x82\x41", u"\u30FB"},
        DecodeCase{"LeadAtTheEndIsOneDot", "a\x82", u"a\u30FB"},
        DecodeCase{"LeadBeforeCrLeavesTheCr", "\x82\r\n", u"\u30FB\r\n"},
        DecodeCase{"LeadBefore7FLeavesThe7F", "\x82\x7F", u"\u30FB\x7F"},
        DecodeCase{"LeadBeforeDigitLeavesTheDigit",
                   "\x82"
                   "1",
                   u"\u30FB"
                   "1"},
        DecodeCase{"LeadBeforeFDLeavesTheFD", "\x82\xFD", u"\u30FB\uF8F1"},
        DecodeCase{"LeadBeforeNulLeavesTheNul", std::string("\x82\0a", 3),
                   std::u16string(u"\u30FB\0a", 3)},
        DecodeCase{"LeadBeforeLeadAndTrailPairsTheSecond", "\x82\x3F\x82\xA0", u"\u30FB?\u3042"},
        DecodeCase{"SecondByteOfAPairIsNeverALead", "\x83\x81\x82\xA0", u"\u30E1\u3042"}),
    [](const auto& info) { return std::string(info.param.name); });

// The order is turned round from DecodeCase: here the UTF-16 text is the input and the bytes are
// the expected result.
struct EncodeCase {
  const char* name;
  std::u16string text;
  std::string bytes;
};

class Cp1252DecodeCase : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Cp1252DecodeCase, DecodesAsWindowsDoes) {
  EXPECT_EQ(DecodeCp1252(GetParam().bytes), GetParam().text);
}

// Code page 1252 has no lead bytes, so each byte gives one unit. The five undefined bytes keep
// their own value, 81 giving U+0081, instead of becoming a replacement character.
INSTANTIATE_TEST_SUITE_P(
    WesternEuropean, Cp1252DecodeCase,
    ::testing::Values(DecodeCase{"AsciiStaysAscii", "Az~", u"Az~"},
                      DecodeCase{"Byte80IsTheEuroSign", "\x80", u"\u20AC"},
                      DecodeCase{"Bytes91To94AreCurlyQuotes", "\x91\x92\x93\x94",
                                 u"\u2018\u2019\u201C\u201D"},
                      DecodeCase{"UndefinedBytesAreTheirC1Controls", "\x81\x8D\x8F\x90\x9D",
                                 u"\u0081\u008D\u008F\u0090\u009D"},
                      DecodeCase{"BytesA0AndUpAreLatin1", "\xA0\xE9\xFF", u"\u00A0\u00E9\u00FF"}),
    [](const auto& info) { return std::string(info.param.name); });

class Cp932EncodeCase : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Cp932EncodeCase, EncodesAsWindowsDoes) {
  EXPECT_EQ(Hex(EncodeCp932(GetParam().text)), Hex(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    CharactersOutsideTheCodePage, Cp932EncodeCase,
    ::testing::Values(EncodeCase{"YenSignIsAQuestionMark", u"a\u00A5b", "a?b"},
                      EncodeCase{"EuroSignIsAQuestionMark", u"\u20AC", "?"},
                      EncodeCase{"SurrogatePairIsOneQuestionMark", u"\U0001F600x", "?x"},
                      EncodeCase{"LoneHighSurrogateIsAQuestionMark",
                                 u"\xD83D"
                                 "x",
                                 "?x"},
                      EncodeCase{"LoneLowSurrogateIsAQuestionMark", u"\xDE00", "?"},
                      EncodeCase{"NulStaysNul", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
                      EncodeCase{"MixedTextKeepsItsOrder", u"A\u3042\uFF71\r\n",
                                 "A\x82\xA0\xB1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// UTF-8 and UTF-16.

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

class Utf8Decode : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decode, GivesOneReplacementPerMaximalSubpart) {
  EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// Bytes that start a valid sequence and then break off are replaced together, so E3 81 before "z"
// is one U+FFFD and the "z" stays. A byte that cannot follow its lead ends the sequence at once:
// 80 is not allowed after E0, so E0, 80 and AF are replaced one by one. The same rule gives four
// for F4 90 80 80, which would lie above U+10FFFF.
INSTANTIATE_TEST_SUITE_P(
    ValidAndInvalidUtf8, Utf8Decode,
    ::testing::Values(
        Utf8Case{"AsciiStaysAscii", "a\r\n", u"a\r\n"},
        Utf8Case{"TwoByteSequence", "\xC3\xBD", u"\u00FD"},
        Utf8Case{"ThreeByteSequence", "\xE3\x81\x82", u"\u3042"},
        Utf8Case{"FourByteSequenceIsASurrogatePair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        Utf8Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        Utf8Case{"OverlongTwoByteIsTwoReplacements", "\xC0\xAF", u"\uFFFD\uFFFD"},
        Utf8Case{"OverlongThreeByteIsThreeReplacements", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"OverlongFourByteIsFourReplacements", "\xF0\x8F\xBF\xBF",
                 u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"EncodedSurrogateIsThreeReplacements", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"AboveU10FFFFIsFourReplacements", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"LeadF5IsReplaced", "\xF5\x80", u"\uFFFD\uFFFD"},
        Utf8Case{"LoneContinuationIsReplaced", "a\x80z", u"a\uFFFDz"},
        Utf8Case{"ByteFFIsReplaced", "\xFF", u"\uFFFD"},
        Utf8Case{"TruncatedThreeByteIsOneReplacement", "\xE3\x81z", u"\uFFFDz"},
        Utf8Case{"TruncatedFourByteAtTheEndIsOneReplacement", "\xF0\x9F\x98", u"\uFFFD"},
        Utf8Case{"ShiftJisBytesAreReplacedAndTheAsciiKept", "\x83\x41",
                 u"\uFFFD"
                 "A"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the UTF-16 text is the input and the UTF-8 bytes are expected, the reverse of Utf8Case.
struct Utf16Case {
  const char* name;
  std::u16string utf16;
  std::string utf8;
};

class Utf16Encode : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Encode, WritesUtf8WithLoneSurrogatesReplaced) {
  EXPECT_EQ(Hex(Utf16ToUtf8(GetParam().utf16)), Hex(GetParam().utf8));
}

// U+FFFF is a noncharacter but still encodes as three bytes like its neighbours; only surrogates
// without a partner become EF BF BD. A low surrogate before a high one does not form a pair, so
// each is replaced on its own.
INSTANTIATE_TEST_SUITE_P(
    ValidAndLoneSurrogates, Utf16Encode,
    ::testing::Values(Utf16Case{"Ascii", u"a/b", "a/b"},
                      Utf16Case{"TwoBytes", u"\u00FD", "\xC3\xBD"},
                      Utf16Case{"ThreeBytes", u"\u3042\uFFFF", "\xE3\x81\x82\xEF\xBF\xBF"},
                      Utf16Case{"SurrogatePairIsFourBytes", u"\U0001F600", "\xF0\x9F\x98\x80"},
                      Utf16Case{"LoneHighSurrogate",
                                u"\xD83D"
                                "a",
                                "\xEF\xBF\xBD"
                                "a"},
                      Utf16Case{"LoneLowSurrogate", u"\xDE00", "\xEF\xBF\xBD"},
                      Utf16Case{"ReversedPairIsTwoReplacements", u"\xDE00\xD83D",
                                "\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8RoundTrip, EveryCharacterOfTheBmpComesBackUnchanged) {
  std::u16string all;
  // The counter is wider than char16_t because a 16-bit one would wrap to 0 before reaching 10000
  // hex and the loop would never end. Surrogates are left out, since alone they come back as
  // U+FFFD.
  for (char32_t c = 1; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) all += static_cast<char16_t>(c);
  // The first and last characters beyond the BMP, each a surrogate pair in UTF-16 and four bytes
  // in UTF-8.
  all += u"\U00010000\U0010FFFF";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(all)), all);
}

// ---------------------------------------------------------------------------
// The joined text of a file.

struct JoinCase {
  const char* name;
  std::string file;
  TextEncoding encoding;
  std::string joined;
};

class Joining : public ::testing::TestWithParam<JoinCase> {};

// Both checks are EXPECTs, so a failing case shows the bytes and the detected encoding together.
TEST_P(Joining, CutsDetectsAndNormalisesBreaks) {
  const JoinedFileText t = JoinedText(GetParam().file);
  EXPECT_EQ(Hex(t.bytes), Hex(GetParam().joined));
  EXPECT_EQ(t.encoding, GetParam().encoding);
}

constexpr auto kCp932 = TextEncoding::CodePage932;
constexpr auto kUtf8 = TextEncoding::Utf8;

// The text ends at its first NUL. CR LF, a lone LF and a lone CR each count as one break and are
// written as CR LF, and text without a final break gets one, except that empty text stays empty.
// In "a\r\r\nb" the first CR has no LF after it and is a break of its own, then CR LF is the
// second. A lead byte does not take the LF after it as its trail, so the line still ends there.
INSTANTIATE_TEST_SUITE_P(
    LineBreaks, Joining,
    ::testing::Values(
        JoinCase{"EmptyStaysEmpty", "", kCp932, ""},
        JoinCase{"FirstByteNulIsEmpty", std::string("\0abc\r\n", 6), kCp932, ""},
        JoinCase{"NulMidTextEndsTheText", std::string("ab\0cd\r\n", 7), kCp932, "ab\r\n"},
        JoinCase{"NulRightAfterABreak", std::string("ab\n\0cd", 6), kCp932, "ab\r\n"},
        JoinCase{"NoFinalBreakGetsOne", "abc", kCp932, "abc\r\n"},
        JoinCase{"CrLfStays", "a\r\nb\r\n", kCp932, "a\r\nb\r\n"},
        JoinCase{"LoneLfBecomesCrLf", "a\nb\n", kCp932, "a\r\nb\r\n"},
        JoinCase{"LoneCrBecomesCrLf", "a\rb\r", kCp932, "a\r\nb\r\n"},
        JoinCase{"MixedBreaks", "a\r\nb\nc\rd", kCp932, "a\r\nb\r\nc\r\nd\r\n"},
        JoinCase{"LfCrIsTwoBreaks", "a\n\rb", kCp932, "a\r\n\r\nb\r\n"},
        JoinCase{"CrCrLfIsTwoBreaks", "a\r\r\nb", kCp932, "a\r\n\r\nb\r\n"},
        JoinCase{"TrailingBreaksKeepTheirEmptyLines", "a\n\n\n", kCp932, "a\r\n\r\n\r\n"},
        JoinCase{"OnlyABreak", "\r", kCp932, "\r\n"},
        JoinCase{"LeadingEmptyLinesStay", "\n\nx", kCp932, "\r\n\r\nx\r\n"},
        JoinCase{"LeadByteBeforeABreakLeavesTheBreak", "\x82\n", kCp932, "\x82\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text counts as UTF-8 only when all its bytes up to the first NUL are valid and it has a mark or
// a character beyond ASCII. One bad byte sends the whole text to the code page, and then the mark
// stays in as ordinary bytes. In UTF-8 text U+2029 becomes a break and U+FDD0 and U+FDD1 are
// dropped, while their neighbours U+2028 and U+FDD2 stay.
INSTANTIATE_TEST_SUITE_P(
    EncodingDetection, Joining,
    ::testing::Values(
        JoinCase{"PureAsciiIsCodePage", "abc\n", kCp932, "abc\r\n"},
        JoinCase{"Utf8KanaIsUtf8", "\xE3\x81\x8B\xE3\x81\xAA\n", kUtf8,
                 "\xE3\x81\x8B\xE3\x81\xAA\r\n"},
        JoinCase{"BomIsRemoved", "\xEF\xBB\xBF\xE3\x81\x8B", kUtf8, "\xE3\x81\x8B\r\n"},
        JoinCase{"BomBeforeAsciiMakesUtf8",
                 "\xEF\xBB\xBF"
                 "abc",
                 kUtf8, "abc\r\n"},
        JoinCase{"BomAloneIsAnEmptyUtf8Text", "\xEF\xBB\xBF", kUtf8, ""},
        JoinCase{"BomAfterTheStartStays", "a\xEF\xBB\xBF", kUtf8, "a\xEF\xBB\xBF\r\n"},
        JoinCase{"Utf8ParagraphSeparatorIsABreak",
                 "a\xE2\x80\xA9"
                 "b\xE2\x80\xA9",
                 kUtf8, "a\r\nb\r\n"},
        JoinCase{"Utf8LineSeparatorStays",
                 "a\xE2\x80\xA8"
                 "b",
                 kUtf8,
                 "a\xE2\x80\xA8"
                 "b\r\n"},
        JoinCase{"Utf8FrameNoncharactersAreLeftOut", "a\xEF\xB7\x90\xEF\xB7\x91\xEF\xB7\x92", kUtf8,
                 "a\xEF\xB7\x92\r\n"},
        JoinCase{"ShiftJisKatakanaIsCodePage", "\x83\x41\x83\x43", kCp932, "\x83\x41\x83\x43\r\n"},
        JoinCase{"BomBeforeShiftJisIsKeptAsCodePage", "\xEF\xBB\xBF\x83\x41", kCp932,
                 "\xEF\xBB\xBF\x83\x41\r\n"},
        JoinCase{"Utf8WithOneBadByteIsCodePage", "\xE3\x81\x8B\xFF", kCp932,
                 "\xE3\x81\x8B\xFF\r\n"},
        JoinCase{"Utf8WithAnOverlongIsCodePage", "\xE3\x81\x8B\xC0\xAF", kCp932,
                 "\xE3\x81\x8B\xC0\xAF\r\n"},
        JoinCase{"Utf8CutShortIsCodePage", "\xE3\x81\x8B\xE3\x81", kCp932,
                 "\xE3\x81\x8B\xE3\x81\r\n"},
        JoinCase{"OnlyBytesBeforeTheNulDecide", std::string("\xE3\x81\x8B\0\xFF", 5), kUtf8,
                 "\xE3\x81\x8B\r\n"},
        JoinCase{"AsciiBeforeTheNulIsCodePage", std::string("ab\0\xE3\x81\x8B", 6), kCp932,
                 "ab\r\n"},
        // Known consequence: half-width katakana "ﾃｽ" in the code page are
        // the bytes C3 BD, which are also valid UTF-8, so the text reads as
        // UTF-8 ("ý").
        JoinCase{"HalfWidthKatakanaPairThatIsValidUtf8ReadsAsUtf8", "\xC3\xBD", kUtf8,
                 "\xC3\xBD\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecodeTextCase {
  const char* name;
  std::string file;
  std::u16string text;
};

class DecodingAFile : public ::testing::TestWithParam<DecodeTextCase> {};

// Runs both steps as a pair: JoinedText picks the encoding and DecodeText works from its result,
// so a wrong detection shows up here as wrong characters.
TEST_P(DecodingAFile, GivesTheJoinedTextInUtf16) {
  EXPECT_EQ(DecodeText(JoinedText(GetParam().file)), GetParam().text);
}

// The lone lead byte 82 stays in the joined bytes and becomes a dot only on decoding, with the
// break after it intact. The UTF-8 case starts with a mark, which must not appear as U+FEFF in the
// result.
INSTANTIATE_TEST_SUITE_P(
    BothEncodings, DecodingAFile,
    ::testing::Values(
        DecodeTextCase{"ShiftJisTextDecodesByTheCodePage", "\x83\x41\x82\xA0\n\xB1",
                       u"\u30A2\u3042\r\n\uFF71\r\n"},
        DecodeTextCase{"Utf8TextDecodesAsUtf8", "\xEF\xBB\xBF\xE3\x82\xA2\r\xE3\x81\x82",
                       u"\u30A2\r\n\u3042\r\n"},
        DecodeTextCase{"HalfWidthKatakanaPairThatIsValidUtf8DecodesAsUtf8", "\xC3\xBD",
                       u"\u00FD\r\n"},
        DecodeTextCase{"LeadByteAtTheEndOfALineIsOneDot", "\x82\nab", u"\u30FB\r\nab\r\n"},
        DecodeTextCase{"EmptyFileIsEmpty", "", u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JoinedTextLength, CountsTheUtf8BytesAfterTheBom) {
  // 10 kana of 3 bytes each: 30 bytes plus the break, the mark not counted.
  std::string file = "\xEF\xBB\xBF";
  for (int i = 0; i < 10; ++i) file += "\xE3\x81\x82";
  EXPECT_EQ(JoinedText(file).bytes.size(), 32u);
}

// Two characters of 2 bytes, a break grown from 1 byte to 2, the "a", and 2 for the final break
// that is added: 4 + 2 + 1 + 2 = 9.
TEST(JoinedTextLength, CountsADoubleByteCharacterTwiceAndABreakTwice) {
  EXPECT_EQ(JoinedText("\x82\xA0\x82\xA2\na").bytes.size(), 9u);
}

}  // namespace
}  // namespace pelorin
