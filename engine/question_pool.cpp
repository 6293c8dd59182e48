// The question-text pool: GameFlow::DrawQuestionText and
// GameFlow::AfterQuestion.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/game_flow.h"
#include "engine/messages.h"
#include "engine/question_char.h"
#include "engine/text_codec.h"

namespace pelorin {
namespace {

// A drawn text is taken when its joined text has this many bytes in its own
// encoding, line breaks (two bytes each) included.
static constexpr std::size_t kMinJoinedTextBytes = 30;
// A text serves further questions while CandidateText keeps this many code
// units, excluded characters included.
static constexpr std::size_t kMinCandidateUnits = 30;

enum class AfterQuestionEffect { None, DisableMondaiBun, DisableStart, EndGame };

struct AfterQuestionRow {
  bool textServes;          // the current text can serve another question
  bool anotherTextRemains;  // TextFileList holds an entry other than QuestionFile
  std::u16string_view message;
  AfterQuestionEffect effect;
};

static constexpr std::array<AfterQuestionRow, 4> kAfterQuestionRows{{
    {true, false, text::kOnlyThisText, AfterQuestionEffect::DisableMondaiBun},
    {true, true, {}, AfterQuestionEffect::None},
    {false, false, text::kTextUsedUpGameOver, AfterQuestionEffect::EndGame},
    {false, true, text::kTextUsedUpChooseAnother, AfterQuestionEffect::DisableStart},
}};

// Both thresholds count every unit, so a text of spaces and breaks passes
// them; it is used up all the same, or the character draw would never end.
bool CanServe(const std::u16string& candidateText) {
  return candidateText.size() >= kMinCandidateUnits && HasDrawableChar(candidateText);
}

bool AnotherTextRemains(const std::vector<std::string>& textFileList,
                        const std::string& mondaiFile) {
  return std::any_of(textFileList.begin(), textFileList.end(),
                     [&](const std::string& path) { return path != mondaiFile; });
}

}  // namespace

bool GameFlow::DrawQuestionText() {
  try {
    for (;;) {
      auto& list = state_.TextFileList;
      const std::size_t n = list.size();
      // The button is never enabled with an empty list; should it happen,
      // it is a failed read rather than a division by zero in the draw.
      if (n == 0) throw FileReadError("no question text to draw");
      const std::size_t i = services_.random.Below(static_cast<std::uint32_t>(n));
      state_.MondaiFile = list.at(i);
      // A read that fails half-way throws like one that cannot open: the
      // entry stays, and the next press may draw it again.
      const JoinedFileText joined = JoinedText(services_.files.ReadWholeFile(state_.MondaiFile));
      std::u16string candidate = DecodeText(joined);
      const bool taken = joined.bytes.size() >= kMinJoinedTextBytes && HasDrawableChar(candidate);
      if (n >= 2) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (!taken) {
        view_.Inform(std::u16string(text::kNoTextsToDraw));
        return false;
      }
      if (taken) {
        state_.CandidateText = std::move(candidate);
        state_.QuestionFile = state_.MondaiFile;
        return true;
      }
    }
  } catch (const std::exception&) {
    view_.Inform(std::u16string(text::kCannotReadText));
    return false;
  }
}

void GameFlow::AfterQuestion() {
  auto& candidate = state_.CandidateText;
  if (state_.QuestionChar.size() == 1) {
    candidate.erase(std::remove(candidate.begin(), candidate.end(), state_.QuestionChar[0]),
                    candidate.end());
  }
  const bool serves = CanServe(candidate);
  // The current text is the one CandidateText came from, also after a draw
  // that failed on another file.
  const bool another = AnotherTextRemains(state_.TextFileList, state_.QuestionFile);
  for (const AfterQuestionRow& row : kAfterQuestionRows) {
    if (row.textServes != serves || row.anotherTextRemains != another) continue;
    if (!row.message.empty()) view_.Inform(std::u16string(row.message));
    switch (row.effect) {
      case AfterQuestionEffect::None:
        break;
      case AfterQuestionEffect::DisableMondaiBun:
        view_.SetEnabled(Control::BtnMondaiBun, false);
        break;
      case AfterQuestionEffect::DisableStart:
        view_.SetEnabled(Control::BtnStart, false);
        break;
      case AfterQuestionEffect::EndGame:
        EndGame();
        break;
    }
    return;
  }
}

}  // namespace pelorin
