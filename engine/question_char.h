#pragma once
// The asked character and its reading hint.

#include <string>

#include "engine/random_source.h"

namespace pelorin {

// A code unit of candidateText drawn uniformly by position, never one of the
// excluded characters. Precondition: HasDrawableChar(candidateText).
std::u16string PickQuestionChar(const std::u16string& candidateText, RandomSource& random);

// Whether candidateText holds a code unit that PickQuestionChar may give.
bool HasDrawableChar(const std::u16string& candidateText);

// The hint that tells look-alike characters apart, or empty.
std::u16string ReadingHint(const std::u16string& questionChar);

}  // namespace pelorin
