// SPDX-License-Identifier: MIT
#pragma once
#include <string>

namespace pelorin {

// The running executable's path with every link resolved.
std::string RunningExecutablePath();

}  // namespace pelorin
