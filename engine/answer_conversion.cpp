// SPDX-License-Identifier: MIT
#include "engine/answer_conversion.h"

namespace pelorin {
namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Takes only what follows the prefix, so a prefix with nothing behind it is refused.
std::optional<std::int32_t> ParseHex(std::u16string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(d);
    // Tested after every digit, so value is at most 2^32 - 1 before the next multiplication and
    // cannot wrap 64 bits, however long the text.
    if (value > UINT32_MAX) return std::nullopt;
  }
  // A hexadecimal answer names a 32-bit pattern, so $FFFFFFFF is -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::u16string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  // Accumulated as a magnitude so that -2147483648 fits and one more does not.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (char16_t c : digits) {
    // A second sign or a trailing space is refused here, since ConvertAnswer skips only leading
    // spaces and one sign.
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
    if (value > limit) return std::nullopt;
  }
  // Negated in 64 bits, because the magnitude 2147483648 does not fit a signed 32-bit integer.
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                  : static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::int32_t> ConvertAnswer(std::u16string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == u' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == u'+' || line[i] == u'-')) {
    negative = line[i] == u'-';
    ++i;
  }
  const std::u16string_view rest = line.substr(i);
  // The sign is not passed on, so "-$10" gives 16.
  if (!rest.empty() && (rest[0] == u'$' || rest[0] == u'x' || rest[0] == u'X'))
    return ParseHex(rest.substr(1));
  // Tested before decimal, which would refuse the x; a lone "0" is too short and goes on as
  // decimal.
  if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X'))
    return ParseHex(rest.substr(2));
  return ParseDecimal(rest, negative);
}

}  // namespace pelorin
