// SPDX-License-Identifier: MIT
#pragma once
// The game's collaborators as the running program has them: the real file
// system, record file and surroundings, and a generator seeded from the
// clock. The program entry wires the game with them.

#include "engine/game_flow.h"
#include "engine/random_source.h"
#include "system/file_record_store.h"
#include "system/posix_directory_lister.h"
#include "system/posix_file_reader.h"

namespace pelorin {

class SystemServices {
 public:
  SystemServices() = default;
  SystemServices(const SystemServices&) = delete;
  SystemServices& operator=(const SystemServices&) = delete;

  // The flow's services, for the running executable in the process's own
  // environment; they refer to this object, which outlives every flow made
  // with them.
  GameServices Services();

 private:
  ClockSeededRandom random_;
  PosixDirectoryLister directories_;
  PosixFileReader files_;
  FileRecordStore records_;
};

}  // namespace pelorin
