#include "engine/count_and_mark.h"

namespace pelorin {

std::int32_t CountAndMark(RichTextView&, const std::u16string&) { return 0; }

Judgement JudgeAnswer(std::int32_t answer, std::int32_t count) {
  Judgement j;
  if (answer == count) {
    j.verdict = Verdict::Exact;
    j.mark = u"○";
    j.points = count + 100;
  } else {
    j.mark = u"×";
  }
  return j;
}

}  // namespace pelorin
