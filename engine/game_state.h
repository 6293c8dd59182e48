// SPDX-License-Identifier: MIT
#pragma once
// The game's variables. One GameState exists for the whole run.

#include <cstdint>
#include <string>
#include <vector>

namespace pelorin {

// The in-memory copy of the 12-byte record file.
struct GameRecord {
  std::int32_t RecQuestionNo = 0;  // where a saved game goes on; below 2: none
  std::int32_t RecScore = 0;       // the saved game's score
  std::int32_t RecHighScore = 0;   // the high score
  friend bool operator==(const GameRecord& a, const GameRecord& b) {
    return a.RecQuestionNo == b.RecQuestionNo && a.RecScore == b.RecScore &&
           a.RecHighScore == b.RecHighScore;
  }
};

struct GameState {
  std::int32_t QuestionNo = 1;  // the question posed or about to be posed, 1 to 10
  std::int32_t Score = 0;       // points of the current game
  std::int32_t HighScore = 0;   // set by LoadRecord: the record's, or 500 without one
  ::pelorin::GameRecord GameRecord;
  std::vector<std::string> TextFileList;  // texts still available in this game
  std::vector<std::string> AllTextFiles;  // everything the start-up search found
  std::string LastTriedFile;              // path of the latest draw attempt
  // The file of the latest successful draw: CandidateText comes from it,
  // and it is what the view shows. A failed draw leaves it as it was.
  std::string QuestionFile;
  std::u16string CandidateText;   // what of the current text may still be asked
  std::u16string QuestionChar;    // the asked character: one code unit
  std::int32_t CorrectCount = 0;  // occurrences found by the last count
  std::string AppDir;             // the executable's folder, ending in '/'
  bool ScoreBlink = false;        // while true, each tick shows or hides the score
};

}  // namespace pelorin
