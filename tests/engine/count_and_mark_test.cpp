// The counter on a view that records what it is asked, and the judge table.

#include "engine/count_and_mark.h"

#include "engine/decimal_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace pelorin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the text (one unit per character and break) and logs every call.
class RecordingView final : public RichTextView {
 public:
  explicit RecordingView(std::u16string text) : text_(std::move(text)) {}
  std::vector<std::string> calls;
  int reads = 0;

  std::u16string ReadText() const override {
    ++const_cast<RecordingView*>(this)->reads;
    return text_;
  }
  void SetCaret(int p) override {
    caret_ = p;
    calls.push_back("caret " + std::to_string(p));
  }
  void SetSelectionLength(int n) override { calls.push_back("length " + std::to_string(n)); }
  void SetSelectionColor(Rgb c) override {
    calls.push_back("color " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
  }
  void SetSelectionSize(int points) override { calls.push_back("size " + std::to_string(points)); }
  void SetSelectionStyle(FontStyle s) override {
    calls.push_back(std::string("style ") + (s.bold ? "B" : "-") + (s.italic ? "I" : "-") +
                    (s.underline ? "U" : "-") + (s.strikeOut ? "S" : "-"));
  }
  void ReplaceSelection(const std::u16string& t) override {
    text_.insert(static_cast<std::size_t>(caret_), t);
    calls.push_back("replace " + std::string(t.begin(), t.end()));
  }
  void SetText(const std::u16string&) override { calls.push_back("set text"); }
  void SetBaseSize(int) override { calls.push_back("base size"); }
  void SetBaseColor(Rgb) override { calls.push_back("base color"); }
  void SetBaseStyle(FontStyle) override { calls.push_back("base style"); }
  void LoadFile(const std::string&) override { calls.push_back("load"); }
  void AppendLine(const std::u16string&) override { calls.push_back("append"); }
  void BeginEdit() override { calls.push_back("begin"); }
  void EndEdit() override { calls.push_back("end"); }

  const std::u16string& Text() const { return text_; }

 private:
  std::u16string text_;
  int caret_ = 0;
};

TEST(CountAndMarkTest, EachOccurrenceIsSelectedMarkedThenNumberedInTheGivenOrder) {
  RecordingView view(u"xa\n");
  EXPECT_EQ(CountAndMark(view, u"a"), 1);
  EXPECT_THAT(view.calls,
              ElementsAre("caret 1", "length 1", "color 255,0,0", "size 15", "style B---",
                          "caret 0", "caret 1", "color 0,0,255", "size 15", "style BI--",
                          "replace 1", "caret 0"));
}

TEST(CountAndMarkTest, ReadsTheTextOnceAndShiftsEachPositionByTheDigitsInsertedBefore) {
  // Twelve occurrences: the tenth number has two digits, so the eleventh
  // occurrence (index 10) is selected at 10 + 11.
  RecordingView view(std::u16string(12, u'1') + u"\n");
  EXPECT_EQ(CountAndMark(view, u"1"), 12);
  EXPECT_EQ(view.reads, 1);
  std::vector<std::string> selections;
  for (std::size_t k = 0; k + 1 < view.calls.size(); ++k)
    if (view.calls[k + 1] == "length 1") selections.push_back(view.calls[k]);
  EXPECT_THAT(selections, ElementsAre("caret 0", "caret 2", "caret 4", "caret 6", "caret 8",
                                      "caret 10", "caret 12", "caret 14", "caret 16", "caret 18",
                                      "caret 21", "caret 24"));
  EXPECT_EQ(view.Text(), u"112131415161718191101111121\n");
}

TEST(CountAndMarkTest, ACountWithoutOccurrenceOnlyReadsTheView) {
  RecordingView absent(u"abc\n");
  EXPECT_EQ(CountAndMark(absent, u"z"), 0);
  EXPECT_THAT(absent.calls, IsEmpty());
  RecordingView nothingAsked(u"abc\n");
  EXPECT_EQ(CountAndMark(nothingAsked, u""), 0);
  EXPECT_THAT(nothingAsked.calls, IsEmpty());
}

struct JudgeCase {
  std::int32_t count;
  std::int32_t answer;
  Verdict verdict;
  std::int32_t points;
};

std::ostream& operator<<(std::ostream& os, const JudgeCase& c) {
  return os << "count " << c.count << ", answer " << c.answer;
}

class JudgeAnswerTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeAnswerTest, GivesTheVerdictItsMarkItsPointsAndTheCorrectCount) {
  const JudgeCase c = GetParam();
  const Judgement j = JudgeAnswer(c.answer, c.count);
  EXPECT_EQ(j.verdict, c.verdict);
  EXPECT_EQ(j.points, c.points);
  const std::u16string count(u"正解: " + DecimalText(c.count) + u"個");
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
