// SPDX-License-Identifier: MIT
#pragma once
// The code-page layer. Text as the game reads it from files: code page 932 (Shift_JIS as Windows
// maps it) or, for files that are valid UTF-8 with a non-ASCII byte, UTF-8.
// The question-text pool and the view's loader both go through
// JoinedText + DecodeText, so what is asked and what is counted agree.

#include <stdexcept>
#include <string>
#include <string_view>

namespace pelorin {

// The system cannot convert code page 932 (some distributions ship the
// converter in an optional package): no text in that code page can be read.
struct TextCodecError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class TextEncoding { CodePage932, Utf8 };

// A file's text in its own bytes: cut at the first NUL byte; UTF-8 when the
// bytes before that NUL are all valid UTF-8 and hold at least one non-ASCII
// byte (a leading byte-order mark is then removed), code page 932 otherwise;
// every CR LF, lone CR and lone LF turned into CR LF, and a non-empty text
// without a final break given one. In UTF-8 the paragraph separator U+2029
// is a line break as well (CR LF), and the noncharacters U+FDD0 and U+FDD1
// are left out: the view holds none of the three as a character, and every unit the view can
// hold reads back from it exactly as it is here. An empty text stays empty. bytes.size()
// is the length the pool's 30-byte rule counts. A code-page text that happens
// to be valid UTF-8 (say the half-width katakana pair C3 BD) reads as UTF-8.
struct JoinedFileText {
  std::string bytes;
  TextEncoding encoding = TextEncoding::CodePage932;
};

JoinedFileText JoinedText(std::string_view fileBytes);
std::u16string DecodeText(const JoinedFileText& text);

// Code page 932. Every byte sequence decodes: 0x80 to U+0080, 0xA0 to U+F8F0,
// 0xFD..0xFF to U+F8F1..U+F8F3, the user-defined area 0xF040..0xF9FC to
// U+E000..U+E757; an unassigned lead byte + valid trail byte
// pair gives one U+30FB; a lead byte followed by anything else (or nothing)
// gives U+30FB for the lead byte alone, and decoding goes on with the next.
// The code-page functions (and DecodeText of a code-page text) throw
// TextCodecError when the system offers no code page 932 conversion to build
// their tables from; a later call tries again.
std::u16string DecodeCp932(std::string_view bytes);
// Characters without a code-page form become '?' (one for a surrogate pair).
// A character with several forms gets the one Windows writes: the lowest,
// the NEC-selected IBM extensions (0xED40..0xEEFC) last.
std::string EncodeCp932(std::u16string_view text);
bool IsCp932LeadByte(unsigned char byte);

// Windows code page 1252 (Western European), which RTF files name for their
// Latin texts. Every byte decodes; the five it leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the C1 control of the same value.
std::u16string DecodeCp1252(std::string_view bytes);

// UTF-8 <-> UTF-16. Invalid UTF-8 (overlongs, encoded surrogates, truncated
// sequences, beyond U+10FFFF) becomes one U+FFFD per maximal subpart, and
// lone surrogates become U+FFFD on the way back, so a path's bad bytes show
// visibly.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace pelorin
