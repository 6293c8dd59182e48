// SPDX-License-Identifier: MIT
#pragma once
// The record's bytes: exactly 12, the three fields of GameRecord in order,
// each a signed 32-bit little-endian integer, whatever the machine.

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/game_state.h"

namespace pelorin {

constexpr std::size_t kRecordBytes = 12;

// The record's bytes as a read takes them: the first 12 bytes count, fewer
// leave the fields (or their high-order bytes) they do not reach 0.
GameRecord DecodeRecord(std::string_view bytes);
// The 12 bytes a save puts on disk.
std::array<unsigned char, kRecordBytes> EncodeRecord(const GameRecord& record);

}  // namespace pelorin
