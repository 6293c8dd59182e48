// SPDX-License-Identifier: MIT
#include "system/program_location.h"

#include <unistd.h>

#include <vector>

namespace pelorin {

std::string RunningExecutablePath() {
  // The kernel's own link names the file that is running, whatever link or
  // relative path started it.
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace pelorin
