// SPDX-License-Identifier: MIT
#include "engine/count_and_mark.h"

#include "engine/decimal_text.h"

namespace pelorin {

namespace {

struct VerdictRow {
  Verdict verdict;
  std::u16string_view mark;
  bool showsCorrectCount;
};

// clang-format off
static constexpr VerdictRow kVerdicts[] = {
    {Verdict::Exact, u"○", false},
    {Verdict::Near, u"△", true},
    {Verdict::Miss, u"×", true},
};
// clang-format on

constexpr std::u16string_view kCorrectPrefix = u"正解: ";
constexpr std::u16string_view kCorrectSuffix = u"個";

}  // namespace

Marking FindMarks(std::u16string_view text, std::u16string_view questionChar) {
  Marking marking;
  marking.length = static_cast<int>(questionChar.size());
  marking.occurrenceFormat = kOccurrenceMark;
  marking.numberFormat = kNumberMark;
  // An empty search text matches at every position and would advance the loop by 0, so it would
  // never end.
  if (questionChar.empty()) return marking;
  std::int32_t count = 0;
  for (std::size_t i = text.find(questionChar); i != std::u16string_view::npos;
       i = text.find(questionChar, i + questionChar.size()))
    marking.marks.push_back({static_cast<int>(i), ++count});
  return marking;
}

std::int32_t MarkEveryOccurrence(RichTextView& view, const std::u16string& questionChar) {
  const Marking marking = FindMarks(view.ReadText(), questionChar);
  if (!marking.marks.empty()) view.MarkOccurrences(marking);
  return static_cast<std::int32_t>(marking.marks.size());
}

Judgement JudgeAnswer(std::int32_t answer, std::int32_t count) {
  // Ten times a 32-bit value needs 64 bits; no rounding can move an answer
  // across either end of the band.
  const std::int64_t a = answer;
  const std::int64_t c = count;
  // Rows are picked by index, so kVerdicts must keep the order Exact, Near, Miss. Miss with 0
  // points stands unless a test below succeeds.
  const VerdictRow* row = &kVerdicts[2];
  std::int64_t points = 0;
  // Tested first, because an exact answer also lies in the Near band.
  if (a == c) {
    row = &kVerdicts[0];
    points = c + 100;
  } else if (10 * a >= 9 * c && 10 * a <= 11 * c) {
    // For a count of 15 the band runs from 135 to 165 in tenths: 14 and 16 are Near, 13 and 17
    // miss. A count of 0 has no Near answer.
    row = &kVerdicts[1];
    // Integer division drops the half: a count of 15 earns 7 + 50 = 57, against 115 when exact.
    points = c / 2 + 50;
  }
  Judgement j;
  j.verdict = row->verdict;
  j.mark = std::u16string(row->mark);
  j.points = static_cast<std::int32_t>(points);
  if (row->showsCorrectCount)
    j.correctText =
        std::u16string(kCorrectPrefix) + DecimalText(count) + std::u16string(kCorrectSuffix);
  return j;
}

}  // namespace pelorin
