// SPDX-License-Identifier: MIT
#include "engine/question_char.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelorin {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

// Gives the scripted positions in order and remembers every range asked for.
// A draw beyond the script throws, so a draw that never ends fails the test.
class ScriptedRandom final : public RandomSource {
 public:
  // The script arrives as a vector, so tests can write it as a braced list, and is kept in a deque
  // because draws are taken from the front.
  explicit ScriptedRandom(std::vector<std::uint32_t> draws) : draws_(draws.begin(), draws.end()) {}
  std::uint32_t Below(std::uint32_t n) override {
    // Recorded before the script is checked, so even a draw that throws leaves its range behind.
    ranges.push_back(n);
    if (draws_.empty()) throw std::logic_error("a draw beyond the script");
    const std::uint32_t value = draws_.front();
    draws_.pop_front();
    // Checks the script itself: a position outside the range asked for marks the test as failed,
    // yet is still returned.
    EXPECT_LT(value, n);
    return value;
  }
  // Must be overridden but has nothing to do, as the order of draws is fixed by the script.
  void SeedFromClock() override {}
  std::vector<std::uint32_t> ranges;

 private:
  std::deque<std::uint32_t> draws_;
};

// --- Reading hints ---

struct HintCase {
  const char* name;
  std::u16string character;
  // An empty string here means that no hint is expected.
  std::u16string hint;
};

class ReadingHintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(ReadingHintTest, GivesTheHintOfExactlyThatCharacter) {
  EXPECT_EQ(ReadingHint(GetParam().character), GetParam().hint);
}

INSTANTIATE_TEST_SUITE_P(
    LookAlikes, ReadingHintTest,
    ::testing::Values(
        HintCase{"FullWidthSmallC", u"ｃ", u"小文字"}, HintCase{"CapitalC", u"C", u"大文字"},
        HintCase{"SmallI", u"i", u""}, HintCase{"CapitalL", u"L", u""},
        HintCase{"SmallA", u"a", u""}, HintCase{"KanjiOne", u"一", u"いち"},
        HintCase{"DigitOne", u"1", u"いち"}, HintCase{"FullWidthOne", u"１", u"いち"},
        HintCase{"SmallHiraganaYa", u"ゃ", u"小さいや"},
        HintCase{"SmallKatakanaYa", u"ャ", u"小さいヤ"},
        HintCase{"NormalHiraganaA", u"あ", u"普通のあ"}, HintCase{"HiraganaHe", u"へ", u"ひらがな"},
        HintCase{"KatakanaHe", u"ヘ", u"カタカナ"}, HintCase{"FullStop", u"。", u"まる(文の最後)"},
        HintCase{"FullWidthCapitalI", u"Ｉ", u"大文字のアイ"}, HintCase{"Nothing", u"", u""},
        HintCase{"TwoUnits", u"cc", u""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every hint the game gives, typed here entry by entry, independently of
// the program's own table.
struct HintEntry {
  char16_t unit;
  const char16_t* hint;
};
// The order of entries doesn't matter, as the test below loads them into a map, but each unit may
// stand here only once.
constexpr HintEntry kHints[] = {
    // Letters, digits and signs.
    {u'c', u"小文字"},
    {u'k', u"小文字"},
    {u'p', u"小文字"},
    {u's', u"小文字"},
    {u'v', u"小文字"},
    {u'w', u"小文字"},
    {u'x', u"小文字"},
    {u'z', u"小文字"},
    {u'ｃ', u"小文字"},
    {u'ｋ', u"小文字"},
    {u'ｐ', u"小文字"},
    {u'ｓ', u"小文字"},
    {u'ｖ', u"小文字"},
    {u'ｗ', u"小文字"},
    {u'ｘ', u"小文字"},
    {u'ｚ', u"小文字"},
    {u'C', u"大文字"},
    {u'K', u"大文字"},
    {u'P', u"大文字"},
    {u'S', u"大文字"},
    {u'V', u"大文字"},
    {u'W', u"大文字"},
    {u'X', u"大文字"},
    {u'Z', u"大文字"},
    {u'Ｃ', u"大文字"},
    {u'Ｋ', u"大文字"},
    {u'Ｐ', u"大文字"},
    {u'Ｓ', u"大文字"},
    {u'Ｖ', u"大文字"},
    {u'Ｗ', u"大文字"},
    {u'Ｘ', u"大文字"},
    {u'Ｚ', u"大文字"},
    {u'I', u"大文字のアイ"},
    {u'Ｉ', u"大文字のアイ"},
    {u'l', u"小文字のエル"},
    {u'ｌ', u"小文字のエル"},
    {u'o', u"小文字のオー"},
    {u'ｏ', u"小文字のオー"},
    {u'O', u"大文字のオー"},
    {u'Ｏ', u"大文字のオー"},
    {u'0', u"ゼロ"},
    {u'０', u"ゼロ"},
    {u'1', u"いち"},
    {u'１', u"いち"},
    {u'一', u"いち"},
    {u'ー', u"のばす音"},
    {u'-', u"ハイフォン"},
    {u'－', u"ハイフォン"},
    {u'_', u"アンダーバー"},
    {u'＿', u"アンダーバー"},
    {u'。', u"まる(文の最後)"},
    {u'へ', u"ひらがな"},
    {u'り', u"ひらがな"},
    {u'ヘ', u"カタカナ"},
    {u'リ', u"カタカナ"},
    // Kana: normal and small forms.
    {u'あ', u"普通のあ"},
    {u'ぁ', u"小さいあ"},
    {u'い', u"普通のい"},
    {u'ぃ', u"小さいい"},
    {u'う', u"普通のう"},
    {u'ぅ', u"小さいう"},
    {u'え', u"普通のえ"},
    {u'ぇ', u"小さいえ"},
    {u'お', u"普通のお"},
    {u'ぉ', u"小さいお"},
    {u'つ', u"普通のつ"},
    {u'っ', u"小さいつ"},
    {u'や', u"普通のや"},
    {u'ゃ', u"小さいや"},
    {u'ゆ', u"普通のゆ"},
    {u'ゅ', u"小さいゆ"},
    {u'よ', u"普通のよ"},
    {u'ょ', u"小さいよ"},
    {u'ア', u"普通のア"},
    {u'ァ', u"小さいア"},
    {u'イ', u"普通のイ"},
    {u'ィ', u"小さいイ"},
    {u'ウ', u"普通のウ"},
    {u'ゥ', u"小さいウ"},
    {u'エ', u"普通のエ"},
    {u'ェ', u"小さいエ"},
    {u'オ', u"普通のオ"},
    {u'ォ', u"小さいオ"},
    {u'ツ', u"普通のツ"},
    {u'ッ', u"小さいツ"},
    {u'ヤ', u"普通のヤ"},
    {u'ャ', u"小さいヤ"},
    {u'ユ', u"普通のユ"},
    {u'ュ', u"小さいユ"},
    {u'ヨ', u"普通のヨ"},
    {u'ョ', u"小さいヨ"},
};

TEST(ReadingHints, EveryCodeUnitGetsExactlyItsHintAndNoOtherUnitHasOne) {
  ASSERT_EQ(std::size(kHints), 91u);  // the typing is complete
  std::map<char16_t, std::u16string> hints;
  // emplace reports false for a unit already present, so an entry typed twice stops the test
  // instead of being silently dropped.
  for (const HintEntry& e : kHints) ASSERT_TRUE(hints.emplace(e.unit, e.hint).second);
  // The counter is wider than char16_t on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
  // the loop would never end.
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const auto c = static_cast<char16_t>(unit);
    const auto entry = hints.find(c);
    const std::u16string expected = entry == hints.end() ? u"" : entry->second;
    // Building the string by count makes U+0000 a real one-unit string, where a null-terminated
    // pointer would give an empty one. EXPECT lets the loop go on and list every wrong unit in one
    // run.
    EXPECT_EQ(ReadingHint(std::u16string(1, c)), expected) << "U+" << std::hex << unit;
  }
}

// --- What may be drawn ---

struct DrawableCase {
  const char* name;
  std::u16string text;
  bool drawable;
};

class HasDrawableCharTest : public ::testing::TestWithParam<DrawableCase> {};

TEST_P(HasDrawableCharTest, TellsWhetherAnyUnitMayBeAsked) {
  EXPECT_EQ(HasDrawableChar(GetParam().text), GetParam().drawable);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HasDrawableCharTest,
    ::testing::Values(DrawableCase{"Empty", u"", false},
                      DrawableCase{"AllSevenExcluded", u" \u3000\t\r\n\b\uF8F0", false},
                      DrawableCase{"SurrogatePairOnly", u"\U0001F600 \r\n", false},
                      DrawableCase{"LoneSurrogate", u"\xD800", false},
                      DrawableCase{"PrivateUseF8F1", u" \uF8F1 ", true},
                      DrawableCase{"PrivateUseF8F3", u"\uF8F3", true},
                      DrawableCase{"CodePageByte80", u"\u0080", true},
                      DrawableCase{"NoBreakSpace", u"\u00A0", false},
                      DrawableCase{"SoftHyphen", u"\u00AD", false},
                      DrawableCase{"ParagraphSeparator", u"\u2029", false},
                      DrawableCase{"Noncharacter", u"\uFDD0\uFFFF", false},
                      DrawableCase{"LetterAfterByteOrderMark", u"\uFEFFa", true},
                      DrawableCase{"LetterAmongBlanks", u"\t\r\nx\u3000", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A filler around one askable 'x': the draw must skip the filler every time.
class OnlyOneAskableTest : public ::testing::TestWithParam<std::u16string> {};

// With a one-unit filler the text has 17 units and only position 8 is askable, so most draws land
// on filler and must be repeated.
TEST_P(OnlyOneAskableTest, YieldsThatCharacterEveryTime) {
  std::u16string text;
  for (int i = 0; i < 8; ++i) text += GetParam();
  text += u'x';
  for (int i = 0; i < 8; ++i) text += GetParam();
  SeededRandom random(7);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(DrawCharToAsk(text, random), u"x");
}

INSTANTIATE_TEST_SUITE_P(Fillers, OnlyOneAskableTest,
                         ::testing::Values(u" ", u"\u3000", u"\t", u"\r", u"\n", u"\b", u"\uF8F0",
                                           u"\U0001F600", u" \t\r\n"));

// Every unit that shows nothing on its own, as a UTF-8 text can hold them.
std::u16string InvisibleUnits() {
  // Scattered units are listed one by one and runs are added by the loops below, 117 units in all.
  // U+FFFE and U+FFFF belong in this list: a char16_t loop running up to 0xFFFF would never
  // finish.
  std::u16string units =
      u"\u00A0\u1680\u2028\u2029\u202F\u205F\uFEFF\u00AD\u034F\u061C"
      u"\u115F\u1160\u17B4\u17B5\u3164\uFFA0\uFFFE\uFFFF";
  for (char16_t u = 0x2000; u <= 0x200F; ++u) units += u;
  for (char16_t u = 0x202A; u <= 0x202E; ++u) units += u;
  for (char16_t u = 0x2060; u <= 0x206F; ++u) units += u;
  for (char16_t u = 0x180B; u <= 0x180F; ++u) units += u;
  for (char16_t u = 0xFE00; u <= 0xFE0F; ++u) units += u;
  for (char16_t u = 0xFDD0; u <= 0xFDEF; ++u) units += u;
  for (char16_t u = 0xFFF0; u <= 0xFFF8; ++u) units += u;
  return units;
}

TEST(DrawCharToAsk, YieldsTheOneVisibleCharacterAmongEveryInvisibleUnit) {
  const std::u16string invisible = InvisibleUnits();
  // The visible character sits at position 117 of 235. A unit wrongly let through would occur
  // twice against its once, so about two answers in three would be wrong and 500 rounds would
  // hardly miss it.
  const std::u16string text = invisible + u"あ" + invisible;
  SeededRandom random(11);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(DrawCharToAsk(text, random), u"あ");
}

TEST(DrawCharToAsk, FindsNothingToAskInATextOfInvisibleUnitsOnly) {
  const std::u16string invisible = InvisibleUnits();
  EXPECT_FALSE(HasDrawableChar(invisible));
  // Checking units singly names the culprit, which the whole-text check above can't do. The cast
  // to int makes the stream print a code number.
  for (const char16_t unit : invisible) EXPECT_FALSE(IsDrawableUnit(unit)) << std::hex << int(unit);
}

TEST(DrawCharToAsk, TakesTheUnitAtTheDrawnPositionFirstAndLastIncluded) {
  const std::u16string text = u"first…last";
  // The text has 10 units, so the script asks for positions 0, 9 and 5: f, the final t and the
  // ellipsis. The cast is needed because a braced list rejects narrowing from size_t.
  ScriptedRandom random({0, static_cast<std::uint32_t>(text.size() - 1), 5});
  EXPECT_EQ(DrawCharToAsk(text, random), u"f");
  EXPECT_EQ(DrawCharToAsk(text, random), u"t");
  EXPECT_EQ(DrawCharToAsk(text, random), u"…");
  EXPECT_THAT(random.ranges, Each(text.size()));
}

TEST(DrawCharToAsk, RedrawsOverTheWholeUnchangedTextAfterAnExcludedUnit) {
  const std::u16string text = u" a\tb\r\n";
  // Positions 0, 2, 5 and 4 hold a space, a tab, \n and \r, all refused; position 3 holds b. Five
  // ranges of 6 show that refused units are not removed from the text before the next draw.
  ScriptedRandom random({0, 2, 5, 4, 3});
  EXPECT_EQ(DrawCharToAsk(text, random), u"b");
  EXPECT_THAT(random.ranges, ElementsAre(6u, 6u, 6u, 6u, 6u));
}

TEST(DrawCharToAsk, GivesNothingAndDrawsNothingWhenNoUnitMayBeAsked) {
  // With an empty script any draw would throw. The text must therefore be found to have nothing
  // askable before the first draw, or redrawing would have no end.
  ScriptedRandom random({});
  EXPECT_EQ(DrawCharToAsk(u" \t\r\n\U0001F600", random), u"");
  EXPECT_TRUE(random.ranges.empty());
}

TEST(DrawCharToAsk, DrawsACharacterOccurringTenTimesAboutTenTimesAsOften) {
  // Ten A among excluded units, one B: a draw by position, not by character.
  const std::u16string text = u"A A\tA\r\nA\u3000A A\tA\r\nA A\uF8F0A B";
  SeededRandom random(20240601);
  // Counts of each answer; anything other than A or B goes uncounted and shows up as a sum below
  // the number of draws.
  int a = 0, b = 0;
  const int draws = 33000;
  for (int i = 0; i < draws; ++i) {
    const std::u16string c = DrawCharToAsk(text, random);
    if (c == u"A")
      ++a;
    else if (c == u"B")
      ++b;
  }
  ASSERT_EQ(a + b, draws);
  // Stops here if B never came, because b is the divisor below.
  ASSERT_GT(b, 0);
  const double ratio = static_cast<double>(a) / b;
  // Eleven askable units over 33000 draws give about 30000 A and 3000 B, a ratio of 10. The limits
  // 9 and 11 correspond to 3300 and 2750 B, roughly five standard deviations away, while a draw by
  // distinct character would give a ratio near 1.
  EXPECT_GT(ratio, 9.0);
  EXPECT_LT(ratio, 11.0);
}

}  // namespace
}  // namespace pelorin
