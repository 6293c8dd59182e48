// SPDX-License-Identifier: MIT
// Fuzz target for the answer conversion: any UTF-16 text (the input's bytes
// taken in pairs) converts without a crash; an accepted text is made only of
// spaces, a sign, a prefix and digits; and a plain decimal answer gives the
// value the C library reads, or nothing when that does not fit 32 bits.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/answer_conversion.h"
#include "fuzz/fuzz_checks.h"

using pelorin::fuzz::Require;

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "  -123" and the like: spaces, an optional sign, decimal digits, nothing
// else; its text for strtoll.
std::optional<std::string> PlainDecimal(std::u16string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == u' ') ++i;
  std::string text;
  if (i < line.size() && (line[i] == u'+' || line[i] == u'-')) text += static_cast<char>(line[i++]);
  if (i == line.size()) return std::nullopt;
  for (; i < line.size(); ++i) {
    if (!IsDigit(line[i])) return std::nullopt;
    text += static_cast<char>(line[i]);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string line;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    line += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const std::optional<std::int32_t> value = pelorin::ConvertAnswer(line);

  if (value) {
    for (const char16_t c : line)
      Require(c == u' ' || c == u'+' || c == u'-' || c == u'$' || c == u'x' || c == u'X' ||
              IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
  }
  if (const std::optional<std::string> decimal = PlainDecimal(line)) {
    errno = 0;
    const long long expected = std::strtoll(decimal->c_str(), nullptr, 10);
    const bool fits = errno == 0 && expected >= INT32_MIN && expected <= INT32_MAX;
    Require(value.has_value() == fits);
    if (fits) Require(*value == expected);
  }
  return 0;
}
