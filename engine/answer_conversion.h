// SPDX-License-Identifier: MIT
#pragma once
// The integer conversion of an answer, shared by the answer box's check and
// the judge command.

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelorin {

// Accepts: leading spaces; an optional '+' or '-'; then decimal digits whose
// value fits a signed 32-bit integer, or a hexadecimal number after "$", "x",
// "X", "0x" or "0X" (at least one digit 0-9, a-f, A-F; the value must fit 32
// bits and is taken as a signed 32-bit pattern; a sign before it is ignored).
// Nothing may follow. Anything else, an empty text and spaces only included,
// gives nullopt.
std::optional<std::int32_t> ConvertAnswer(std::u16string_view line);

}  // namespace pelorin
