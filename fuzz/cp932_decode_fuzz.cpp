// SPDX-License-Identifier: MIT
// Fuzz target for the code-page 932 decoder: any bytes decode without a
// crash, each character from at least one byte, only whole characters of
// the Basic Multilingual Plane, and what the decoder gives back encodes to
// bytes that decode to the same text again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/text_codec.h"
#include "fuzz/fuzz_checks.h"

using pelorin::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text = pelorin::DecodeCp932(bytes);
  Require(text.size() <= size);
  Require(bytes.empty() == text.empty());
  for (const char16_t u : text) Require(u < 0xD800 || u > 0xDFFF);
  // A decoded text is made of characters the code page has, so it survives
  // a trip through the encoder.
  const std::string encoded = pelorin::EncodeCp932(text);
  Require(pelorin::DecodeCp932(encoded) == text);
  return 0;
}
