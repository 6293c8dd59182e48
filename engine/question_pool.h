// SPDX-License-Identifier: MIT
#pragma once
// The pool of question texts: which text the next question is asked from,
// and how long a text can serve. Both operations work on GameState alone
// and give their outcome as data; the boxes and buttons that follow are the
// game flow's (GameFlow::DrawQuestionText and GameFlow::AfterQuestion).

#include <string_view>

#include "engine/file_reader.h"
#include "engine/game_state.h"
#include "engine/random_source.h"

namespace pelorin::pool {

enum class DrawOutcome {
  Drawn,         // LastTriedFile and QuestionFile name the text, CandidateText holds it
  NothingToAsk,  // the only entry left has nothing to ask; it stays in the list
  Unreadable,    // LastTriedFile names the file that could not be read; it stays
};

// Draws texts at random from TextFileList until one has a joined text of 30
// bytes or more holding a character that may be asked. While the list holds
// two or more entries each drawn entry leaves it, whether taken or not; the
// only entry stays. A text that cannot be read (FileReadError) or decoded
// (TextCodecError), or memory running out, ends the draw at once as
// Unreadable: CandidateText and QuestionFile keep the previous text. A draw
// from an empty list is Unreadable. Each failure leaves one line on standard
// error. Any other exception is a fault and leaves the draw as it is.
DrawOutcome DrawText(GameState& state, RandomSource& random, FileReader& files);

enum class AfterQuestionEffect { None, OnlyThisText, ThisTextUsedUp, EndGame };

// What follows a question: a box (empty: none) and an effect.
struct AfterQuestionRow {
  bool textServes;          // the current text can serve another question
  bool anotherTextRemains;  // TextFileList holds an entry other than QuestionFile
  std::u16string_view message;
  AfterQuestionEffect effect;
};

// Removes every unit equal to QuestionChar from CandidateText, and gives the
// row that applies to the text that is left. A text serves while it keeps 30
// code units and a character that may be asked.
const AfterQuestionRow& SettleAfterQuestion(GameState& state);

}  // namespace pelorin::pool
