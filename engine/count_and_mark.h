#pragma once
// Counting the asked character in the view, marking every occurrence, and
// judging the player's answer.

#include <cstdint>
#include <string>

#include "engine/game_view.h"

namespace pelorin {

// Counts questionChar (one UTF-16 code unit; empty: no occurrence) in the
// view's text as read once at the start, and marks each occurrence red with
// its running number inserted before it in blue italics. Returns the count.
// A count without occurrences leaves the view untouched; otherwise the caret
// ends at 0.
std::int32_t CountAndMark(RichTextView& view, const std::u16string& questionChar);

enum class Verdict { Exact, Near, Miss };

struct Judgement {
  Verdict verdict = Verdict::Miss;
  std::u16string mark;         // "○", "△" or "×"
  std::int32_t points = 0;
  std::u16string correctText;  // "正解: " + count + "個"; empty for Exact
};

Judgement JudgeAnswer(std::int32_t answer, std::int32_t count);

}  // namespace pelorin
