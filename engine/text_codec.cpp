// SPDX-License-Identifier: MIT
#include "engine/text_codec.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "engine/text_helpers.h"

namespace pelorin {
namespace {

constexpr char16_t kInvalidCp932 = u'\u30FB';  // what Windows gives for bad bytes
constexpr char16_t kReplacement = u'\uFFFD';
constexpr char kNoCp932Form = '?';

// Windows code page 1252, bytes 0x80..0x9F; the five bytes it leaves
// undefined map to the C1 control of the same value, as Windows does.
static constexpr char16_t kCp1252High[32] = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

bool IsCp932TrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Single bytes glibc's CP932 rejects but Windows maps.
struct SingleByteOverride {
  unsigned char byte;
  char16_t unit;
};
// clang-format off
static constexpr SingleByteOverride kSingleByteOverrides[] = {
    {0x80, u'\u0080'}, {0xA0, u'\uF8F0'}, {0xFD, u'\uF8F1'}, {0xFE, u'\uF8F2'}, {0xFF, u'\uF8F3'},
};
// clang-format on

// The user-defined area: lead bytes 0xF0..0xF9, 188 trail bytes each, in
// order onto the private use area from U+E000.
constexpr unsigned char kUserAreaFirstLead = 0xF0;
constexpr unsigned char kUserAreaLastLead = 0xF9;
constexpr char16_t kUserAreaFirstUnit = u'\uE000';

int TrailIndex(unsigned char trail) { return trail < 0x80 ? trail - 0x40 : trail - 0x41; }

// Of several code-page forms of one character, Windows writes the lowest,
// except that the NEC-selected IBM extensions (0xED40..0xEEFC) give way to
// any other form (their characters all recur at 0xFA40..0xFC4B).
int EncodingRank(std::uint16_t code) {
  const bool necSelected = code >= 0xED40 && code <= 0xEEFC;
  return (necSelected ? 0x10000 : 0) + code;
}

// Both directions as flat tables, built once: a decode is one lookup per
// character, so a 10 KB text costs microseconds at every question.
struct Cp932Tables {
  std::array<char16_t, 256> single{};       // for bytes that are not lead bytes
  std::array<char16_t, 65536> pair{};       // lead << 8 | trail; 0 = unassigned
  std::array<std::uint16_t, 65536> code{};  // UTF-16 unit -> code-page form; 0 = none
};

class Iconv {
 public:
  Iconv() {
    for (const char* name : {"CP932", "WINDOWS-31J"}) {
      cd_ = iconv_open("UTF-32LE", name);
      if (cd_ != reinterpret_cast<iconv_t>(-1)) return;
    }
    throw TextCodecError("code page 932 conversion is not available");
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // The one BMP character the bytes make, or 0 when they make none.
  char16_t Convert(const unsigned char* bytes, std::size_t size) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(bytes[0]), size > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = size;
    std::size_t outLeft = sizeof out;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0 || sizeof out - outLeft != 4)
      return 0;
    const std::uint32_t cp =
        out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
    return cp > 0 && cp <= 0xFFFF ? static_cast<char16_t>(cp) : 0;
  }

 private:
  iconv_t cd_;
};

std::unique_ptr<Cp932Tables> BuildCp932Tables() {
  auto t = std::make_unique<Cp932Tables>();
  Iconv conv;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (IsCp932LeadByte(byte)) continue;
    t->single[b] = b < 0x80 ? static_cast<char16_t>(b) : conv.Convert(&byte, 1);
  }
  for (const auto& o : kSingleByteOverrides) t->single[o.byte] = o.unit;

  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsCp932TrailByte(static_cast<unsigned char>(trail))) continue;
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                      static_cast<unsigned char>(trail)};
      char16_t unit;
      if (lead >= kUserAreaFirstLead && lead <= kUserAreaLastLead)
        unit = static_cast<char16_t>(kUserAreaFirstUnit + 188 * (lead - kUserAreaFirstLead) +
                                     TrailIndex(bytes[1]));
      else
        unit = conv.Convert(bytes, 2);
      t->pair[lead << 8 | trail] = unit;
    }
  }

  // Encoding: single bytes first (no character has both a single-byte and a
  // double-byte form), then the pairs by Windows' preference.
  for (int b = 1; b < 256; ++b)
    if (t->single[b] != 0) t->code[t->single[b]] = static_cast<std::uint16_t>(b);
  for (int c = 0x8140; c <= 0xFCFC; ++c) {
    const char16_t unit = t->pair[c];
    if (unit == 0) continue;
    std::uint16_t& best = t->code[unit];
    if (best == 0 ||
        (best > 0xFF && EncodingRank(static_cast<std::uint16_t>(c)) < EncodingRank(best)))
      best = static_cast<std::uint16_t>(c);
  }
  return t;
}

const Cp932Tables& Tables() {
  static const std::unique_ptr<Cp932Tables> tables = BuildCp932Tables();
  return *tables;
}

// Length of the well-formed UTF-8 sequence at s[i], or the length of its
// longest valid prefix negated (at least 1) when it is ill-formed: that prefix
// is the maximal subpart one U+FFFD replaces.
int Utf8Sequence(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  int length;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlongs
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // no overlongs
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    if (i + k >= s.size()) return -k;
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return -k;
    cp = cp << 6 | (b & 0x3F);
  }
  return length;
}

bool IsUtf8WithNonAscii(std::string_view s) {
  bool nonAscii = false;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    const int n = Utf8Sequence(s, i, cp);
    if (n < 0) return false;
    nonAscii = nonAscii || n > 1;
    i += static_cast<std::size_t>(n);
  }
  return nonAscii;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Units the view cannot hold as characters, so that the pool and the view
// see the same text: the paragraph separator is a line break there, and the
// two noncharacters that mark frames inside the view are left out. (As
// U+FFFD they would become a visible character that the file never held.)
constexpr std::string_view kUtf8ParagraphSeparator = "\xE2\x80\xA9";
constexpr std::string_view kUtf8FrameMarkers[] = {"\xEF\xB7\x90", "\xEF\xB7\x91"};

}  // namespace

JoinedFileText JoinedText(std::string_view fileBytes) {
  std::string_view text = fileBytes.substr(0, fileBytes.find('\0'));
  JoinedFileText joined;
  if (IsUtf8WithNonAscii(text)) {
    joined.encoding = TextEncoding::Utf8;
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  }
  // CR and LF never occur inside a character of either encoding, and a
  // UTF-8 sequence never inside another, so the breaks can be normalised on
  // the bytes.
  const bool utf8 = joined.encoding == TextEncoding::Utf8;
  const auto at = [&](std::size_t i, std::string_view seq) {
    return text.substr(i, seq.size()) == seq;
  };
  std::string& out = joined.bytes;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (utf8 && c == '\xE2' && at(i, kUtf8ParagraphSeparator)) {
      out += "\r\n";
      i += kUtf8ParagraphSeparator.size() - 1;
    } else if (utf8 && c == '\xEF' &&
               (at(i, kUtf8FrameMarkers[0]) || at(i, kUtf8FrameMarkers[1]))) {
      i += kUtf8FrameMarkers[0].size() - 1;
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return joined;
}

std::u16string DecodeText(const JoinedFileText& text) {
  return text.encoding == TextEncoding::Utf8 ? Utf8ToUtf16(text.bytes) : DecodeCp932(text.bytes);
}

bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::u16string DecodeCp932(std::string_view bytes) {
  const Cp932Tables& t = Tables();
  std::u16string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!IsCp932LeadByte(b)) {
      out += t.single[b];
      continue;
    }
    const auto trail = i + 1 < n ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (i + 1 < n && IsCp932TrailByte(trail)) {
      const char16_t unit = t.pair[b << 8 | trail];
      out += unit != 0 ? unit : kInvalidCp932;
      ++i;
    } else {
      out += kInvalidCp932;
    }
  }
  return out;
}

std::string EncodeCp932(std::u16string_view text) {
  const Cp932Tables& t = Tables();
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsSurrogate(unit)) {
      // A whole pair is one character outside the code page: one '?'.
      if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
      out += kNoCp932Form;
      continue;
    }
    const std::uint16_t code = unit == 0 ? 0 : t.code[unit];
    if (unit == 0) {
      out += '\0';
    } else if (code == 0) {
      out += kNoCp932Form;
    } else if (code <= 0xFF) {
      out += static_cast<char>(code);
    } else {
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    }
  }
  return out;
}

std::u16string DecodeCp1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const int n = Utf8Sequence(utf8, i, cp);
    if (n > 0) {
      AppendUtf16(out, cp);
      i += static_cast<std::size_t>(n);
    } else {
      out += kReplacement;
      i += static_cast<std::size_t>(-n);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (IsHighSurrogate(utf16[i]) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (IsSurrogate(utf16[i])) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace pelorin
