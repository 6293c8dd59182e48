// SPDX-License-Identifier: MIT
#pragma once
// The phases of play, and what the window shows in each: which commands are
// enabled, which labels are shown, and the start button's caption. The game
// flow holds the phase and hands its row to the window, which applies it.

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/messages.h"

namespace pelorin {

enum class Phase {
  Opened,             // the window made, before the first tick
  Searching,          // the start-up search for question texts
  NoTexts,            // the search found none: only closing is left
  TextsFound,         // texts found, the offer to resume still open
  Ready,              // waiting for the first text to be drawn
  Posing,             // a text drawn, the question being set up
  QuestionPosed,      // the asked character shown, the answer box empty
  AnswerChanged,      // the answer box changed, no positive answer read yet
  JudgeOffered,       // a positive answer read: the start button judges
  Judging,            // counting and marking, the judging notice drawn
  JudgedExact,        // an exact answer: no correct count shown
  JudgedNearOrWrong,  // the correct count shown beside the verdict
  Passed,             // the question passed
  OnlyThisText,       // after a question, only the current text can serve
  ThisTextUsedUp,     // after a question, the current text is used up
  GameOver,           // the tenth question judged, or no text left
  TextNotLoaded,      // the view could not load the drawn text
};

// What a control shows in a phase. AsLeft: whatever the phase before left.
enum class Shows { Off, On, AsLeft };

// One phase. Commands are on when enabled; labels are on when shown.
struct PhaseRow {
  Phase phase;
  Shows startButton;
  std::u16string_view startCaption;
  Shows drawTextButton;
  Shows passButton;
  Shows answerBox;
  Shows helpMenu;
  Shows askedCharLabel;
  Shows verdictLabel;
  Shows noticeLabel;
};

// The table, one row a phase in the order of the enum. Its cells read
// Off, On and Left (as left); the start button poses a question (Start) or
// judges the answer (Judge). A pass, and what follows a question, leave the
// asked character's label as they find it: passed where no text was loaded,
// it stays hidden instead of showing an empty square.
struct PhaseTable {
  static constexpr Shows Off = Shows::Off;
  static constexpr Shows On = Shows::On;
  static constexpr Shows Left = Shows::AsLeft;
  static constexpr std::u16string_view Start = text::kStart;
  static constexpr std::u16string_view Judge = text::kJudge;

  // clang-format off
  static constexpr std::array<PhaseRow, 17> kRows{{
      //                         start caption draw pass  answer help asked verdict notice
      {Phase::Opened,            Off,  Start,  Off, Off,  Off,   Off, Off,  Off,    On},
      {Phase::Searching,         Off,  Start,  Off, Off,  Off,   Off, Off,  Off,    On},
      {Phase::NoTexts,           Off,  Start,  Off, Off,  Off,   Off, Off,  Off,    On},
      {Phase::TextsFound,        Off,  Start,  On,  Off,  Off,   Off, Off,  Off,    On},
      {Phase::Ready,             Off,  Start,  On,  Off,  Off,   On,  Off,  Off,    On},
      {Phase::Posing,            Off,  Start,  Off, Left, Off,   On,  Off,  Off,    Off},
      {Phase::QuestionPosed,     Off,  Start,  Off, On,   On,    On,  On,   Off,    Off},
      {Phase::AnswerChanged,     Off,  Start,  Off, Off,  On,    On,  On,   Off,    Off},
      {Phase::JudgeOffered,      On,   Judge,  Off, Off,  On,    On,  On,   Off,    Off},
      {Phase::Judging,           Off,  Judge,  Off, Off,  Off,   On,  On,   Off,    Off},
      {Phase::JudgedExact,       On,   Start,  On,  Off,  Off,   On,  On,   On,     Off},
      {Phase::JudgedNearOrWrong, On,   Start,  On,  Off,  Off,   On,  On,   On,     On},
      {Phase::Passed,            On,   Start,  On,  On,   Off,   On,  Left, Off,    Off},
      {Phase::OnlyThisText,      On,   Start,  Off, Left, Off,   On,  Left, Left,   Left},
      {Phase::ThisTextUsedUp,    Off,  Start,  On,  Left, Off,   On,  Left, Left,   Left},
      {Phase::GameOver,          Off,  Start,  On,  Left, Off,   On,  Left, Left,   Left},
      {Phase::TextNotLoaded,     Off,  Start,  On,  Left, Off,   On,  Off,  Off,    Off},
  }};
  // clang-format on
};

constexpr bool PhaseRowsInEnumOrder() {
  for (std::size_t i = 0; i < PhaseTable::kRows.size(); ++i)
    if (static_cast<std::size_t>(PhaseTable::kRows[i].phase) != i) return false;
  return true;
}
static_assert(PhaseRowsInEnumOrder(), "PhaseTable::kRows is out of order");

constexpr const PhaseRow& RowOf(Phase phase) {
  return PhaseTable::kRows[static_cast<std::size_t>(phase)];
}

}  // namespace pelorin
