#pragma once
// The asked character and its reading hint.
//
// The draw works on UTF-16 code units. A unit may be asked unless it is one
// of the seven excluded characters (space, ideographic space, tab, carriage
// return, line feed, backspace and U+F8F0, which code page 932 gives for the
// byte 0xA0) or half of a surrogate pair: half a character can be neither
// shown nor counted alone.

#include <string>

#include "engine/random_source.h"

namespace pelorin {

// Whether unit may be asked.
bool IsDrawableUnit(char16_t unit);

// Whether candidateText holds a code unit that PickQuestionChar may give.
bool HasDrawableChar(const std::u16string& candidateText);

// One code unit of candidateText, drawn uniformly by position: a position is
// drawn over the whole text and drawn again while its unit may not be asked,
// so a character occurring k times is k times as likely as one occurring
// once. candidateText is not changed. Without any unit that may be asked
// (see HasDrawableChar) the result is empty and nothing is drawn.
std::u16string PickQuestionChar(const std::u16string& candidateText, RandomSource& random);

// The hint that tells a look-alike character apart ("小文字", "普通のあ",
// ...), or empty when the character has none. questionChar is one code unit,
// compared exactly: case, width, hiragana and katakana all differ.
std::u16string ReadingHint(const std::u16string& questionChar);

}  // namespace pelorin
