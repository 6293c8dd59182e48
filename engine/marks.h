// SPDX-License-Identifier: MIT
#pragma once
// The marks a count leaves in the view, as plain data: where each occurrence
// of the asked character stands, its running number, and how both look.

#include <cstdint>
#include <vector>

#include "engine/text_format.h"

namespace pelorin {

// How a mark looks: colour, size in points, style. The face is left as the
// view has it.
struct MarkFormat {
  Rgb color;
  int points;
  FontStyle style;
};

// One occurrence: its first unit in the text as it was read, before any
// number was inserted, and its running number.
struct Mark {
  int position = 0;
  std::int32_t number = 0;
  friend bool operator==(Mark a, Mark b) {
    return a.position == b.position && a.number == b.number;
  }
};

// Every occurrence of one count, in text order, all of the same length.
struct Marking {
  int length = 0;                 // units of each occurrence
  MarkFormat occurrenceFormat{};  // the occurrence itself
  MarkFormat numberFormat{};      // its running number, inserted just before it
  std::vector<Mark> marks;
};

}  // namespace pelorin
