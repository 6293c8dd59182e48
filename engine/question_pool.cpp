#include "engine/game_flow.h"
#include "engine/text_codec.h"

namespace pelorin {

bool GameFlow::DrawQuestionText() {
  if (state_.TextFileList.empty()) return false;
  state_.MondaiFile = state_.TextFileList.front();
  state_.CandidateText = DecodeText(JoinedText(services_.files.ReadWholeFile(state_.MondaiFile)));
  return true;
}

void GameFlow::AfterQuestion() {}

}  // namespace pelorin
