#pragma once
// Counting the asked character in the view, marking every occurrence, and
// judging the player's answer.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/game_view.h"

namespace pelorin {

// How a mark looks. The face is left as the view has it.
struct MarkFormat {
  Rgb color;
  int points;
  FontStyle style;
};

// The occurrence itself, and the running number inserted before it.
inline constexpr MarkFormat kOccurrenceMark{{255, 0, 0}, 15, {true, false, false, false}};
inline constexpr MarkFormat kNumberMark{{0, 0, 255}, 15, {true, true, false, false}};

// Counts questionChar (one UTF-16 code unit; empty: no occurrence) in the
// view's text as read once at the start, so the inserted numbers are never
// searched. Each occurrence, in text order, is selected and formatted with
// kOccurrenceMark, then its running number (ASCII digits) is inserted at its
// start in kNumberMark, with the caret back at 0 after each. Returns the count.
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

// Exact: answer == count. Near: 0.9 × count <= answer <= 1.1 × count, both
// ends included and tested exactly. Miss: anything else. count is never
// negative.
Judgement JudgeAnswer(std::int32_t answer, std::int32_t count);

}  // namespace pelorin
