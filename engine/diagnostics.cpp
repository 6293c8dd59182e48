// SPDX-License-Identifier: MIT
#include "engine/diagnostics.h"

#include <cstdio>
#include <string>

namespace pelorin {

void NotePassedOver(std::string_view what) {
  // One write, so lines of the game and of Qt never interleave mid-line.
  const std::string line = "pelorin: " + std::string(what) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace pelorin
