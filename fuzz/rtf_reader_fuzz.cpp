// SPDX-License-Identifier: MIT
// Fuzz target for the RTF reader: any bytes must read without a crash, a hang
// or unbounded memory, and the text read must keep the reader's promises.
// Built with libFuzzer by fuzz.mk, and as an ordinary program (with
// replay_main.cpp) that the test suite runs over the fixtures and every
// input that ever made it fail.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/rtf_reader.h"
#include "fuzz/fuzz_checks.h"

using pelorin::fuzz::IsSurrogate;
using pelorin::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const pelorin::RtfDocument document = pelorin::ReadRtf(bytes);
  Require(!document.paragraphs.empty());
  std::size_t units = document.paragraphs.size() - 1;
  for (const pelorin::RtfParagraph& paragraph : document.paragraphs) {
    for (std::size_t r = 0; r < paragraph.runs.size(); ++r) {
      const pelorin::RtfRun& run = paragraph.runs[r];
      Require(!run.text.empty());
      Require(r == 0 || paragraph.runs[r - 1].format != run.format);
      Require(run.format.halfPoints >= 2 && run.format.halfPoints <= pelorin::kRtfMaxHalfPoints);
      units += run.text.size();
      for (std::size_t i = 0; i < run.text.size(); ++i) {
        const char16_t u = run.text[i];
        Require(u >= 0x20 || u == u'\t');
        Require(u != u'\u2028' && u != u'\u2029' && !(u >= 0xFDD0 && u <= 0xFDEF) && u < 0xFFFE);
        if (IsSurrogate(u)) {
          // Only whole pairs.
          const bool high = u <= 0xDBFF;
          Require(high ? i + 1 < run.text.size() && run.text[i + 1] >= 0xDC00 &&
                             run.text[i + 1] <= 0xDFFF
                       : i > 0 && run.text[i - 1] >= 0xD800 && run.text[i - 1] <= 0xDBFF);
        }
      }
    }
  }
  // Every unit and break comes from at least one byte of input.
  Require(units <= size);
  Require(pelorin::RtfVisibleText(document).size() == units);
  return 0;
}
