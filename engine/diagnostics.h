// SPDX-License-Identifier: MIT
#pragma once
// A failure the game passes over on purpose (the player is told nothing, or
// only a fixed text) leaves one line on standard error, so a maintainer can
// tell such a run from a silent fault.

#include <string_view>

namespace pelorin {

// Writes "pelorin: " + what + "\n" to standard error.
void NotePassedOver(std::string_view what);

}  // namespace pelorin
