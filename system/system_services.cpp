// SPDX-License-Identifier: MIT
#include "system/system_services.h"

#include "system/process_environment.h"
#include "system/program_location.h"

namespace pelorin {

// Lends the game this object's own members, so all flows share one generator and one record store,
// while the executable path is asked for at each call.
GameServices SystemServices::Services() {
  return GameServices{random_,
                      directories_,
                      files_,
                      records_,
                      RunningExecutablePath(),
                      &ProcessEnvironment::Instance()};
}

}  // namespace pelorin
