#include "engine/question_char.h"

namespace pelorin {

bool HasDrawableChar(const std::u16string& candidateText) { return !candidateText.empty(); }

std::u16string PickQuestionChar(const std::u16string& candidateText, RandomSource& random) {
  return candidateText.substr(random.Below(static_cast<std::uint32_t>(candidateText.size())), 1);
}

std::u16string ReadingHint(const std::u16string&) { return {}; }

}  // namespace pelorin
