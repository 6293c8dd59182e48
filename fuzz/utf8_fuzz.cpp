// SPDX-License-Identifier: MIT
// Fuzz target for the UTF-8 decoder: any bytes give whole UTF-16 characters,
// no more units than bytes; bytes that are valid UTF-8 come back unchanged
// through the encoder, and a decoded text is a fixed point of the trip.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/text_codec.h"
#include "fuzz/fuzz_checks.h"

using pelorin::fuzz::IsHighSurrogate;
using pelorin::fuzz::IsLowSurrogate;
using pelorin::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text = pelorin::Utf8ToUtf16(bytes);
  Require(text.size() <= size);
  bool replaced = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i])) Require(i + 1 < text.size() && IsLowSurrogate(text[i + 1]));
    if (IsLowSurrogate(text[i])) Require(i > 0 && IsHighSurrogate(text[i - 1]));
    replaced = replaced || text[i] == u'\uFFFD';
  }
  const std::string back = pelorin::Utf16ToUtf8(text);
  Require(pelorin::Utf8ToUtf16(back) == text);
  // Without a replacement character the bytes were valid UTF-8, which says
  // exactly one thing.
  if (!replaced) Require(back == bytes);
  return 0;
}
