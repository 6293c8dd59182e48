// SPDX-License-Identifier: MIT
#include "engine/question_char.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace pelorin {
namespace {

// clang-format off
static constexpr std::array<char16_t, 7> kExcludedChars{
    0x0020,  // space
    0x3000,  // ideographic space
    0x0009,  // tab
    0x000D,  // carriage return
    0x000A,  // line feed
    0x0008,  // backspace
    0xF8F0,  // code page 932's byte 0xA0; U+F8F1 to U+F8F3 may be asked
};
// clang-format on

// Units that show nothing on their own, which only a UTF-8 text can hold:
// the other blanks, the line and paragraph separators, the default-ignorable
// code points of the BMP (format characters such as the soft hyphen, the
// zero-width characters and the byte-order mark, variation selectors,
// fillers) and the noncharacters. Code page 932 gives none of them, so a
// code-page text draws exactly as before.
struct UnitRange {
  char16_t first, last;
};

// clang-format off
static constexpr std::array<UnitRange, 23> kInvisibleUnits{{
    {0x00A0, 0x00A0},  // no-break space
    {0x00AD, 0x00AD},  // soft hyphen
    {0x034F, 0x034F},  // combining grapheme joiner
    {0x061C, 0x061C},  // Arabic letter mark
    {0x115F, 0x1160},  // Hangul choseong and jungseong fillers
    {0x1680, 0x1680},  // Ogham space mark
    {0x17B4, 0x17B5},  // Khmer inherent vowels
    {0x180B, 0x180F},  // Mongolian variation selectors and vowel separator
    {0x2000, 0x200A},  // en quad to hair space
    {0x200B, 0x200F},  // zero-width space, joiners, direction marks
    {0x2028, 0x2029},  // line and paragraph separators
    {0x202A, 0x202E},  // directional embeddings and overrides
    {0x202F, 0x202F},  // narrow no-break space
    {0x205F, 0x205F},  // medium mathematical space
    {0x2060, 0x206F},  // word joiner, invisible operators, isolates, deprecated formats
    {0x3164, 0x3164},  // Hangul filler
    {0xFDD0, 0xFDEF},  // noncharacters
    {0xFE00, 0xFE0F},  // variation selectors
    {0xFEFF, 0xFEFF},  // zero-width no-break space (byte-order mark)
    {0xFFA0, 0xFFA0},  // half-width Hangul filler
    {0xFFF0, 0xFFF8},  // unassigned, default ignorable
    {0xFFFE, 0xFFFF},  // noncharacters
    {0xD800, 0xDFFF},  // surrogates: half a character can be neither shown nor counted
}};
// clang-format on

struct HintEntry {
  char16_t character;
  std::u16string_view hint;
};

// clang-format off
static constexpr std::array<HintEntry, 91> kReadingHints{{
    // Letters, digits and signs.
    {0x0063, u"小文字"},  // c
    {0x006B, u"小文字"},  // k
    {0x0070, u"小文字"},  // p
    {0x0073, u"小文字"},  // s
    {0x0076, u"小文字"},  // v
    {0x0077, u"小文字"},  // w
    {0x0078, u"小文字"},  // x
    {0x007A, u"小文字"},  // z
    {0xFF43, u"小文字"},  // ｃ
    {0xFF4B, u"小文字"},  // ｋ
    {0xFF50, u"小文字"},  // ｐ
    {0xFF53, u"小文字"},  // ｓ
    {0xFF56, u"小文字"},  // ｖ
    {0xFF57, u"小文字"},  // ｗ
    {0xFF58, u"小文字"},  // ｘ
    {0xFF5A, u"小文字"},  // ｚ
    {0x0043, u"大文字"},  // C
    {0x004B, u"大文字"},  // K
    {0x0050, u"大文字"},  // P
    {0x0053, u"大文字"},  // S
    {0x0056, u"大文字"},  // V
    {0x0057, u"大文字"},  // W
    {0x0058, u"大文字"},  // X
    {0x005A, u"大文字"},  // Z
    {0xFF23, u"大文字"},  // Ｃ
    {0xFF2B, u"大文字"},  // Ｋ
    {0xFF30, u"大文字"},  // Ｐ
    {0xFF33, u"大文字"},  // Ｓ
    {0xFF36, u"大文字"},  // Ｖ
    {0xFF37, u"大文字"},  // Ｗ
    {0xFF38, u"大文字"},  // Ｘ
    {0xFF3A, u"大文字"},  // Ｚ
    {0x0049, u"大文字のアイ"},  // I
    {0xFF29, u"大文字のアイ"},  // Ｉ
    {0x006C, u"小文字のエル"},  // l
    {0xFF4C, u"小文字のエル"},  // ｌ
    {0x006F, u"小文字のオー"},  // o
    {0xFF4F, u"小文字のオー"},  // ｏ
    {0x004F, u"大文字のオー"},  // O
    {0xFF2F, u"大文字のオー"},  // Ｏ
    {0x0030, u"ゼロ"},  // 0
    {0xFF10, u"ゼロ"},  // ０
    {0x0031, u"いち"},  // 1
    {0xFF11, u"いち"},  // １
    {0x4E00, u"いち"},  // 一
    {0x30FC, u"のばす音"},  // ー
    {0x002D, u"ハイフォン"},  // -
    {0xFF0D, u"ハイフォン"},  // －
    {0x005F, u"アンダーバー"},  // _
    {0xFF3F, u"アンダーバー"},  // ＿
    {0x3002, u"まる(文の最後)"},  // 。
    {0x3078, u"ひらがな"},  // へ
    {0x308A, u"ひらがな"},  // り
    {0x30D8, u"カタカナ"},  // ヘ
    {0x30EA, u"カタカナ"},  // リ
    // Kana: the normal form, then its small form.
    {0x3042, u"普通のあ"}, {0x3041, u"小さいあ"},
    {0x3044, u"普通のい"}, {0x3043, u"小さいい"},
    {0x3046, u"普通のう"}, {0x3045, u"小さいう"},
    {0x3048, u"普通のえ"}, {0x3047, u"小さいえ"},
    {0x304A, u"普通のお"}, {0x3049, u"小さいお"},
    {0x3064, u"普通のつ"}, {0x3063, u"小さいつ"},
    {0x3084, u"普通のや"}, {0x3083, u"小さいや"},
    {0x3086, u"普通のゆ"}, {0x3085, u"小さいゆ"},
    {0x3088, u"普通のよ"}, {0x3087, u"小さいよ"},
    {0x30A2, u"普通のア"}, {0x30A1, u"小さいア"},
    {0x30A4, u"普通のイ"}, {0x30A3, u"小さいイ"},
    {0x30A6, u"普通のウ"}, {0x30A5, u"小さいウ"},
    {0x30A8, u"普通のエ"}, {0x30A7, u"小さいエ"},
    {0x30AA, u"普通のオ"}, {0x30A9, u"小さいオ"},
    {0x30C4, u"普通のツ"}, {0x30C3, u"小さいツ"},
    {0x30E4, u"普通のヤ"}, {0x30E3, u"小さいヤ"},
    {0x30E6, u"普通のユ"}, {0x30E5, u"小さいユ"},
    {0x30E8, u"普通のヨ"}, {0x30E7, u"小さいヨ"},
}};
// clang-format on

// A character with two entries would silently lose one of its hints.
constexpr bool EachCharacterOnce() {
  for (std::size_t i = 0; i < kReadingHints.size(); ++i)
    for (std::size_t j = i + 1; j < kReadingHints.size(); ++j)
      if (kReadingHints[i].character == kReadingHints[j].character) return false;
  return true;
}
static_assert(EachCharacterOnce(), "a character has two reading hints");

bool IsInvisible(char16_t unit) {
  return std::any_of(kInvisibleUnits.begin(), kInvisibleUnits.end(),
                     [unit](const UnitRange& r) { return unit >= r.first && unit <= r.last; });
}

}  // namespace

bool IsDrawableUnit(char16_t unit) {
  return std::find(kExcludedChars.begin(), kExcludedChars.end(), unit) == kExcludedChars.end() &&
         !IsInvisible(unit);
}

bool HasDrawableChar(const std::u16string& candidateText) {
  return std::any_of(candidateText.begin(), candidateText.end(), IsDrawableUnit);
}

std::u16string DrawCharToAsk(const std::u16string& candidateText, RandomSource& random) {
  // Without this check a text of spaces and breaks would redraw forever.
  if (!HasDrawableChar(candidateText)) return {};
  const auto n = static_cast<std::uint32_t>(candidateText.size());
  for (;;) {
    const char16_t unit = candidateText[random.Below(n)];
    if (IsDrawableUnit(unit)) return std::u16string(1, unit);
  }
}

std::u16string ReadingHint(const std::u16string& questionChar) {
  if (questionChar.size() != 1) return {};
  for (const HintEntry& entry : kReadingHints)
    if (entry.character == questionChar[0]) return std::u16string(entry.hint);
  return {};
}

}  // namespace pelorin
