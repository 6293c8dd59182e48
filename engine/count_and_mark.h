// SPDX-License-Identifier: MIT
#pragma once
// Counting the asked character in the view, marking every occurrence, and
// judging the player's answer.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/game_view.h"
#include "engine/marks.h"

namespace pelorin {

// The occurrence itself, and the running number inserted before it.
inline constexpr MarkFormat kOccurrenceMark{{255, 0, 0}, 15, {true, false, false, false}};
inline constexpr MarkFormat kNumberMark{{0, 0, 255}, 15, {true, true, false, false}};

// Every occurrence of questionChar (one UTF-16 code unit; empty: none) in
// text, unit for unit, each searched for after the whole of the one before,
// numbered 1, 2, 3, ... in text order, with kOccurrenceMark and kNumberMark.
Marking FindMarks(std::u16string_view text, std::u16string_view questionChar);

// Counts questionChar in the view's text, read once at the start so the
// inserted numbers are never searched, and marks every occurrence in the view
// (RichTextView::MarkOccurrences). Returns the count. A count without
// occurrences leaves the view untouched; otherwise the caret ends at 0.
std::int32_t MarkEveryOccurrence(RichTextView& view, const std::u16string& questionChar);

enum class Verdict { Exact, Near, Miss };

struct Judgement {
  Verdict verdict = Verdict::Miss;
  std::u16string mark;  // "○", "△" or "×"
  std::int32_t points = 0;
  std::u16string correctText;  // "正解: " + count + "個"; empty for Exact
};

// Exact: answer == count. Near: 0.9 × count <= answer <= 1.1 × count, both
// ends included and tested exactly. Miss: anything else. count is never
// negative.
Judgement JudgeAnswer(std::int32_t answer, std::int32_t count);

}  // namespace pelorin
