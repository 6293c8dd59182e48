// SPDX-License-Identifier: MIT
#pragma once
// Where the 12-byte record lives, behind a seam so that tests can make reading
// or saving fail.

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/game_state.h"

namespace pelorin {

struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class RecordStore {
 public:
  virtual ~RecordStore() = default;
  // nullopt when no record file exists at path. Otherwise up to 12 bytes of
  // it, the bytes not read left 0. Throws RecordError when a record exists
  // but cannot be read.
  virtual std::optional<GameRecord> Read(const std::string& path) = 0;
  // Replaces the record at path, creating its folder with any missing
  // parents. Throws RecordError, the previous record untouched, on failure.
  virtual void Write(const std::string& path, const GameRecord& record) = 0;
};

}  // namespace pelorin
