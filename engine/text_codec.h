#pragma once
// Text as the game reads it from files: code page 932 (Shift_JIS as Windows
// maps it) or, for files that are valid UTF-8 with a non-ASCII byte, UTF-8.
// The question-text pool and the view's loader both go through
// JoinedText + DecodeText, so what is asked and what is counted agree.

#include <string>
#include <string_view>

namespace pelorin {

enum class TextEncoding { CodePage932, Utf8 };

// A file's text in its own bytes: cut at the first NUL byte, a UTF-8
// byte-order mark removed, every CR LF, lone CR and lone LF turned into CR LF,
// and a non-empty text without a final break given one. An empty text stays
// empty. bytes.size() is the length the pool's 30-byte rule counts.
struct JoinedFileText {
  std::string bytes;
  TextEncoding encoding = TextEncoding::CodePage932;
};

JoinedFileText JoinedText(std::string_view fileBytes);
std::u16string DecodeText(const JoinedFileText& text);

// Code page 932. Every byte sequence decodes: 0x80 to U+0080, 0xA0 to U+F8F0,
// 0xFD..0xFF to U+F8F1..U+F8F3; an unassigned lead byte + valid trail byte
// pair gives one U+30FB; a lead byte followed by anything else (or nothing)
// gives U+30FB for the lead byte alone, and decoding goes on with the next.
std::u16string DecodeCp932(std::string_view bytes);
// Characters without a code-page form become '?'.
std::string EncodeCp932(std::u16string_view text);
bool IsCp932LeadByte(unsigned char byte);

// UTF-8 <-> UTF-16. Invalid UTF-8 (and lone surrogates on the way back)
// become U+FFFD, so a path's bad bytes show visibly.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace pelorin
