// SPDX-License-Identifier: MIT
// The occurrences a count finds, the count on a view that numbers them, and
// the judge table.

#include "engine/count_and_mark.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/decimal_text.h"
#include "tests/engine/fake_game_view.h"

namespace pelorin {

// Read by GoogleTest in failure messages.
std::ostream& operator<<(std::ostream& os, const Mark& m) {
  // Written with the braces the tables use, so a mark in a failure message can be compared
  // directly with its entry.
  return os << "{" << m.position << ", " << m.number << "}";
}

namespace {

struct MarksCase {
  // Becomes the end of the test's name through the generator below the table, so GoogleTest needs
  // it unique there and made of letters and digits.
  const char* name;
  std::u16string text;
  std::u16string asked;
  // In text order, numbered from 1; empty when nothing is to be found.
  std::vector<Mark> marks;
};

std::ostream& operator<<(std::ostream& os, const MarksCase& c) { return os << c.name; }

class FindMarksTest : public ::testing::TestWithParam<MarksCase> {};

TEST_P(FindMarksTest, GivesEachOccurrenceItsPositionInTheTextAsReadAndItsRunningNumber) {
  const MarksCase& c = GetParam();
  const Marking marking = FindMarks(c.text, c.asked);
  EXPECT_EQ(marking.marks, c.marks);
  // The length comes from what was asked, not from what was found: 1 for an absent "z", 0 when no
  // character is asked.
  EXPECT_EQ(marking.length, static_cast<int>(c.asked.size()));
}

// Positions count UTF-16 units of the text before any number is inserted: the
// view adds the digits of the numbers before each one.
INSTANTIATE_TEST_SUITE_P(
    Table, FindMarksTest,
    ::testing::Values(
        MarksCase{"OnSeveralLines", u"xa\nba\n", u"a", {{1, 1}, {4, 2}}},
        MarksCase{"AtTheFirstAndTheLastUnit", u"abca", u"a", {{0, 1}, {3, 2}}},
        MarksCase{"TwoEqualDoubleByteCharactersInARow", u"あゃゃい", u"ゃ", {{1, 1}, {2, 2}}},
        MarksCase{"TwoDigitsOneInARowAreTwoOccurrences", u"x11y", u"1", {{1, 1}, {2, 2}}},
        MarksCase{"PastTheNinthTheNumbersGoOn",
                  u"1-1-1-1-1-1-1-1-1-1-1-",
                  u"1",
                  {{0, 1},
                   {2, 2},
                   {4, 3},
                   {6, 4},
                   {8, 5},
                   {10, 6},
                   {12, 7},
                   {14, 8},
                   {16, 9},
                   {18, 10},
                   {20, 11}}},
        MarksCase{"CaseAndWidthAreOtherCharacters", u"CｃcC", u"c", {{2, 1}}},
        MarksCase{"ASurrogatePairIsTwoUnitsALineBreakOne",
                  u"\U00020BB7\nあ\U00020BB7あ",
                  u"あ",
                  {{3, 1}, {6, 2}}},
        MarksCase{"TheAskedCharacterIsAbsent", u"abc\n", u"z", {}},
        MarksCase{"NoCharacterIsAsked", u"abc\n", u"", {}}),
    [](const ::testing::TestParamInfo<MarksCase>& info) { return std::string(info.param.name); });

TEST(FindMarksTest, MarksTheOccurrenceRedAndItsNumberBlueItalicBothBoldAtFifteenPoints) {
  const Marking marking = FindMarks(u"a", u"a");
  EXPECT_EQ(marking.occurrenceFormat.color, (Rgb{255, 0, 0}));
  EXPECT_EQ(marking.occurrenceFormat.points, 15);
  // The first flag is bold and the second italic, so the number's style below differs from this
  // one only in the second.
  EXPECT_EQ(marking.occurrenceFormat.style, (FontStyle{true, false, false, false}));
  EXPECT_EQ(marking.numberFormat.color, (Rgb{0, 0, 255}));
  EXPECT_EQ(marking.numberFormat.points, 15);
  EXPECT_EQ(marking.numberFormat.style, (FontStyle{true, true, false, false}));
}

TEST(MarkEveryOccurrence, ReadsTheTextOnceAndNeverCountsTheNumbersItInserts) {
  testing::FakeGameView view;
  // The asked character is itself a digit, so numbers such as 1, 10, 11 and 12 bring new matches
  // into the text. Counting again after inserting would find those 5 extra ones and give 17
  // instead of 12.
  view.viewText = std::u16string(12, u'1') + u"\n";
  int reads = 0;
  // The hook counts how often the text is fetched; one read means that every position comes from
  // the text before any insertion.
  view.onReadText = [&] { ++reads; };
  EXPECT_EQ(MarkEveryOccurrence(view, u"1"), 12);
  EXPECT_EQ(reads, 1);
  // Each number stands before its occurrence: 1 then "1", 2 then "1", up to 12 then "1", which
  // gives 11, 21, 31 and so on to 101, 111, 121. The line break at the end stays unmarked.
  EXPECT_EQ(view.viewText, u"112131415161718191101111121\n");
}

TEST(MarkEveryOccurrence, ACountWithoutOccurrenceLeavesTheTextAsItWas) {
  // An absent character and an empty request must behave alike. Each gets a fresh view, so a
  // change made by the first cannot show up in the second.
  for (const std::u16string asked : {u"z", u""}) {
    testing::FakeGameView view;
    view.viewText = u"abc\n";
    EXPECT_EQ(MarkEveryOccurrence(view, asked), 0);
    EXPECT_EQ(view.viewText, u"abc\n");
  }
}

struct JudgeCase {
  std::int32_t count;
  std::int32_t answer;
  // Near means within a tenth of the count on either side, ends included, but not the count
  // itself.
  Verdict verdict;
  // Exact earns 100 plus the count, Near half of that rounded down, Miss nothing: for count 25
  // that is 125, 62 and 0.
  std::int32_t points;
};

// Prints only the inputs, since the failed expectation already shows the verdict or points that
// differ.
std::ostream& operator<<(std::ostream& os, const JudgeCase& c) {
  return os << "count " << c.count << ", answer " << c.answer;
}

class JudgeAnswerTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeAnswerTest, GivesTheVerdictItsMarkItsPointsAndTheCorrectCount) {
  const JudgeCase c = GetParam();
  // The answer goes first and the count second. Both are 32-bit integers, so swapping them would
  // still compile, yet it would change the band and the points.
  const Judgement j = JudgeAnswer(c.answer, c.count);
  EXPECT_EQ(j.verdict, c.verdict);
  EXPECT_EQ(j.points, c.points);
  // For count 10 this is "正解: 10個". It is built from the count, never from the answer, and is
  // expected only when the answer was not exact.
  const std::u16string count(u"正解: " + DecimalText(c.count) + u"個");
  // Chosen by the table's verdict rather than by j's, so a wrong verdict cannot pick the
  // expectations that happen to fit it.
  switch (c.verdict) {
    case Verdict::Exact:
      EXPECT_EQ(j.mark, u"○");
      EXPECT_EQ(j.correctText, u"");
      break;
    case Verdict::Near:
      EXPECT_EQ(j.mark, u"△");
      EXPECT_EQ(j.correctText, count);
      break;
    case Verdict::Miss:
      EXPECT_EQ(j.mark, u"×");
      EXPECT_EQ(j.correctText, count);
      break;
  }
}

// The large counts check that the band is computed without overflow or rounding. For 1000000001
// the upper end is 1100000001.1, so 1100000001 is still Near and 1100000002 is a Miss. For
// 2000000000 the upper end lies beyond INT32_MAX, so even the largest answer is Near. INT32_MIN as
// an answer checks that its distance from the count, which does not fit in 32 bits, still gives a
// Miss.
INSTANTIATE_TEST_SUITE_P(
    Table, JudgeAnswerTest,
    ::testing::Values(
        // Count 10: both ends of the band are Near.
        JudgeCase{10, 10, Verdict::Exact, 110}, JudgeCase{10, 9, Verdict::Near, 55},
        JudgeCase{10, 11, Verdict::Near, 55}, JudgeCase{10, 8, Verdict::Miss, 0},
        JudgeCase{10, 12, Verdict::Miss, 0},
        // Count 25: 22.5 to 27.5.
        JudgeCase{25, 25, Verdict::Exact, 125}, JudgeCase{25, 23, Verdict::Near, 62},
        JudgeCase{25, 24, Verdict::Near, 62}, JudgeCase{25, 26, Verdict::Near, 62},
        JudgeCase{25, 27, Verdict::Near, 62}, JudgeCase{25, 22, Verdict::Miss, 0},
        JudgeCase{25, 28, Verdict::Miss, 0},
        // Counts 1 to 9: the band holds no other whole number.
        JudgeCase{1, 1, Verdict::Exact, 101}, JudgeCase{1, 0, Verdict::Miss, 0},
        JudgeCase{1, 2, Verdict::Miss, 0}, JudgeCase{5, 4, Verdict::Miss, 0},
        JudgeCase{5, 6, Verdict::Miss, 0}, JudgeCase{9, 8, Verdict::Miss, 0},
        JudgeCase{9, 10, Verdict::Miss, 0},
        // Count 0.
        JudgeCase{0, 0, Verdict::Exact, 100}, JudgeCase{0, 1, Verdict::Miss, 0},
        JudgeCase{0, -1, Verdict::Miss, 0}, JudgeCase{0, INT32_MIN, Verdict::Miss, 0},
        // Negative answers.
        JudgeCase{5, -5, Verdict::Miss, 0}, JudgeCase{25, INT32_MIN, Verdict::Miss, 0},
        // Products beyond 32 bits, at the band's exact ends.
        JudgeCase{2000000000, 1800000000, Verdict::Near, 1000000050},
        JudgeCase{2000000000, 1799999999, Verdict::Miss, 0},
        JudgeCase{2000000000, INT32_MAX, Verdict::Near, 1000000050},
        JudgeCase{1000000001, 1100000001, Verdict::Near, 500000050},
        JudgeCase{1000000001, 1100000002, Verdict::Miss, 0}));

}  // namespace
}  // namespace pelorin
