#include "engine/count_and_mark.h"

#include "engine/decimal_text.h"

namespace pelorin {

namespace {

void ApplyMark(RichTextView& view, const MarkFormat& mark) {
  view.SetSelectionColor(mark.color);
  view.SetSelectionSize(mark.points);
  view.SetSelectionStyle(mark.style);
}

struct VerdictRow {
  Verdict verdict;
  std::u16string_view mark;
  bool showsCorrectCount;
};

static constexpr VerdictRow kVerdicts[] = {
    {Verdict::Exact, u"○", false},
    {Verdict::Near, u"△", true},
    {Verdict::Miss, u"×", true},
};

constexpr std::u16string_view kCorrectPrefix = u"正解: ";
constexpr std::u16string_view kCorrectSuffix = u"個";

}  // namespace

std::int32_t CountAndMark(RichTextView& view, const std::u16string& questionChar) {
  // The one read: numbers inserted below shift the view's positions by d but
  // never enter this copy.
  const std::u16string text = view.ReadText();
  std::int32_t count = 0;
  if (questionChar.empty()) return count;
  const std::size_t clen = questionChar.size();
  std::size_t s = 0;
  std::size_t d = 0;
  for (std::size_t i = text.find(questionChar, s); i != std::u16string::npos;
       i = text.find(questionChar, s)) {
    ++count;
    const int v = static_cast<int>(i + d);
    view.SetCaret(v);
    view.SetSelectionLength(static_cast<int>(clen));
    ApplyMark(view, kOccurrenceMark);
    view.SetCaret(0);
    view.SetCaret(v);
    ApplyMark(view, kNumberMark);
    const std::u16string number = DecimalText(count);
    view.ReplaceSelection(number);
    view.SetCaret(0);
    d += number.size();
    s = i + clen;
  }
  return count;
}

Judgement JudgeAnswer(std::int32_t answer, std::int32_t count) {
  // Ten times a 32-bit value needs 64 bits; no rounding can move an answer
  // across either end of the band.
  const std::int64_t a = answer;
  const std::int64_t c = count;
  const VerdictRow* row = &kVerdicts[2];
  std::int64_t points = 0;
  if (a == c) {
    row = &kVerdicts[0];
    points = c + 100;
  } else if (10 * a >= 9 * c && 10 * a <= 11 * c) {
    row = &kVerdicts[1];
    points = c / 2 + 50;
  }
  Judgement j;
  j.verdict = row->verdict;
  j.mark = std::u16string(row->mark);
  j.points = static_cast<std::int32_t>(points);
  if (row->showsCorrectCount)
    j.correctText = std::u16string(kCorrectPrefix) + DecimalText(count) + std::u16string(kCorrectSuffix);
  return j;
}

}  // namespace pelorin
