// SPDX-License-Identifier: MIT
#pragma once
// Numbers as the labels show them: ASCII digits, a leading '-' if negative.

#include <cstdint>
#include <string>

namespace pelorin {

inline std::u16string DecimalText(std::int64_t value) {
  const bool negative = value < 0;
  // Work on the magnitude as unsigned, so the most negative value is exact.
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

}  // namespace pelorin
