// SPDX-License-Identifier: MIT
// Fuzz target for a question file's joined text and its decoding: any file
// bytes give a text cut at the first NUL, with CR LF as its only line break
// and one at its end, never longer than twice the bytes, empty exactly when
// those bytes say nothing a text can show, which decodes to whole UTF-16
// characters with no more units than it has bytes.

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

namespace {

// Whether bytes say nothing that a text can show: nothing at all, or, after
// an optional UTF-8 byte-order mark, only the noncharacters U+FDD0 and
// U+FDD1, which a UTF-8 text leaves out. (Such bytes are valid UTF-8 with a
// non-ASCII byte whenever there are any, so they always read as UTF-8.)
bool JoinsToNothing(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  for (; !bytes.empty(); bytes.remove_prefix(3))
    if (bytes.substr(0, 3) != "\xEF\xB7\x90" && bytes.substr(0, 3) != "\xEF\xB7\x91") return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const pelorin::JoinedFileText joined = pelorin::JoinedText(file);
  const std::string& text = joined.bytes;
  const std::string_view beforeNul = file.substr(0, file.find('\0'));

  Require(text.find('\0') == std::string::npos);
  Require(text.empty() == JoinsToNothing(beforeNul));
  Require(text.size() <= 2 * beforeNul.size() + 2);
  if (!text.empty()) Require(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') Require(i + 1 < text.size() && text[i + 1] == '\n');
    if (text[i] == '\n') Require(i > 0 && text[i - 1] == '\r');
  }
  const std::u16string decoded = pelorin::DecodeText(joined);
  // Joining a joined text changes nothing it says (its encoding may: a UTF-8
  // text of ASCII after its byte-order mark is plain ASCII once the mark is
  // gone), unless it begins with what reads as a byte-order mark again.
  if (text.rfind("\xEF\xBB\xBF", 0) != 0) {
    const pelorin::JoinedFileText again = pelorin::JoinedText(text);
    Require(again.bytes == text && pelorin::DecodeText(again) == decoded);
  }

  Require(decoded.size() <= text.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    if (IsHighSurrogate(decoded[i]))
      Require(i + 1 < decoded.size() && IsLowSurrogate(decoded[i + 1]));
    if (IsLowSurrogate(decoded[i])) Require(i > 0 && IsHighSurrogate(decoded[i - 1]));
  }
  return 0;
}
