// SPDX-License-Identifier: MIT
#pragma once
// The asked character and its reading hint.
//
// The draw works on UTF-16 code units. A unit may be asked unless it is one
// of the seven excluded characters (space, ideographic space, tab, carriage
// return, line feed, backspace and U+F8F0, which code page 932 gives for the
// byte 0xA0), a unit that shows nothing on its own (the other blanks such
// as U+00A0 and U+2000..U+200A, U+2028, U+2029, the default-ignorable code
// points such as U+00AD, U+200B..U+200F, U+2060..U+2064 and U+FEFF, and the
// noncharacters U+FDD0..U+FDEF, U+FFFE, U+FFFF), or half of a surrogate
// pair: half a character can be neither shown nor counted alone. Code page
// 932 gives none of the invisible units, so U+0080 and U+F8F1..U+F8F3 from a
// code-page text may be asked.

#include <string>

#include "engine/random_source.h"

namespace pelorin {

// Whether unit may be asked.
bool IsDrawableUnit(char16_t unit);

// Whether candidateText holds a code unit that DrawCharToAsk may give.
bool HasDrawableChar(const std::u16string& candidateText);

// One code unit of candidateText, drawn uniformly by position: a position is
// drawn over the whole text and drawn again while its unit may not be asked,
// so a character occurring k times is k times as likely as one occurring
// once. candidateText is not changed. Without any unit that may be asked
// (see HasDrawableChar) the result is empty and nothing is drawn.
std::u16string DrawCharToAsk(const std::u16string& candidateText, RandomSource& random);

// The hint that tells a look-alike character apart ("小文字", "普通のあ",
// ...), or empty when the character has none. questionChar is one code unit,
// compared exactly: case, width, hiragana and katakana all differ.
std::u16string ReadingHint(const std::u16string& questionChar);

}  // namespace pelorin
