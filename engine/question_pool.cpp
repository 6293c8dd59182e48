// SPDX-License-Identifier: MIT
#include "engine/question_pool.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/diagnostics.h"
#include "engine/messages.h"
#include "engine/question_char.h"
#include "engine/text_codec.h"

namespace pelorin::pool {
namespace {

// A drawn text is taken when its joined text has this many bytes in its own
// encoding, line breaks (two bytes each) included.
static constexpr std::size_t kMinJoinedTextBytes = 30;
// A text serves further questions while CandidateText keeps this many code
// units, excluded characters included.
static constexpr std::size_t kMinCandidateUnits = 30;

// clang-format off
static constexpr std::array<AfterQuestionRow, 4> kAfterQuestionRows{{
    {true, false, text::kOnlyThisText, AfterQuestionEffect::OnlyThisText},
    {true, true, {}, AfterQuestionEffect::None},
    {false, false, text::kTextUsedUpGameOver, AfterQuestionEffect::EndGame},
    {false, true, text::kTextUsedUpChooseAnother, AfterQuestionEffect::ThisTextUsedUp},
}};
// clang-format on

// Rows stand in the order their index is computed in below.
constexpr bool RowsInIndexOrder() {
  for (std::size_t i = 0; i < kAfterQuestionRows.size(); ++i)
    if (kAfterQuestionRows[i].textServes != (i < 2) ||
        kAfterQuestionRows[i].anotherTextRemains != (i % 2 == 1))
      return false;
  return true;
}
static_assert(RowsInIndexOrder(), "kAfterQuestionRows is out of order");

// Both thresholds count every unit, so a text of spaces and breaks passes
// them; it is used up all the same, or the character draw would never end.
bool CanServe(const std::u16string& candidateText) {
  return candidateText.size() >= kMinCandidateUnits && HasDrawableChar(candidateText);
}

bool AnotherTextRemains(const std::vector<std::string>& textFileList,
                        const std::string& questionFile) {
  return std::any_of(textFileList.begin(), textFileList.end(),
                     [&](const std::string& path) { return path != questionFile; });
}

// The draw itself; a text that cannot be read or decoded, or memory running
// out, leaves it by exception, with the entry still in the list.
DrawOutcome Draw(GameState& state, RandomSource& random, FileReader& files) {
  auto& list = state.TextFileList;
  for (;;) {
    const std::size_t n = list.size();
    // The button is never enabled with an empty list; should it happen, it
    // is a failed read rather than a division by zero in the draw.
    if (n == 0) {
      NotePassedOver("no question text left to draw");
      return DrawOutcome::Unreadable;
    }
    const std::size_t i = random.Below(static_cast<std::uint32_t>(n));
    state.LastTriedFile = list[i];
    // A read that fails half-way throws like one that cannot open: the
    // entry stays, and the next press may draw it again.
    const JoinedFileText joined = JoinedText(files.ReadWholeFile(state.LastTriedFile));
    std::u16string candidate = DecodeText(joined);
    const bool taken = joined.bytes.size() >= kMinJoinedTextBytes && HasDrawableChar(candidate);
    if (n >= 2) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (!taken) {
      return DrawOutcome::NothingToAsk;
    }
    if (taken) {
      state.CandidateText = std::move(candidate);
      state.QuestionFile = state.LastTriedFile;
      return DrawOutcome::Drawn;
    }
  }
}

}  // namespace

DrawOutcome DrawText(GameState& state, RandomSource& random, FileReader& files) {
  try {
    return Draw(state, random, files);
  } catch (const FileReadError& e) {
    NotePassedOver(std::string("cannot read a question text: ") + e.what());
  } catch (const TextCodecError& e) {
    NotePassedOver("cannot decode the question text " + state.LastTriedFile + ": " + e.what());
  } catch (const std::bad_alloc&) {
    NotePassedOver("out of memory reading the question text " + state.LastTriedFile);
  }
  return DrawOutcome::Unreadable;
}

const AfterQuestionRow& SettleAfterQuestion(GameState& state) {
  auto& candidate = state.CandidateText;
  if (state.QuestionChar.size() == 1) {
    candidate.erase(std::remove(candidate.begin(), candidate.end(), state.QuestionChar[0]),
                    candidate.end());
  }
  const bool serves = CanServe(candidate);
  // The current text is the one CandidateText came from, also after a draw
  // that failed on another file.
  const bool another = AnotherTextRemains(state.TextFileList, state.QuestionFile);
  return kAfterQuestionRows[(serves ? 0 : 2) + (another ? 1 : 0)];
}

}  // namespace pelorin::pool
