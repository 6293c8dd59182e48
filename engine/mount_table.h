// SPDX-License-Identifier: MIT
#pragma once
// The mounts of the system as /proc/self/mountinfo lists them.
//
// Each line gives (space-separated) a mount id, its parent's id, the
// device as major:minor, the root of the mount inside its file system, the
// mount point, and more fields that do not matter here. In the paths a
// space, tab, line feed and backslash are written as octal escapes (\040,
// \011, \012, \134).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

struct MountPoint {
  std::string path;      // absolute, escapes decoded, no final "/" (but "/")
  std::uint64_t device;  // as st_dev holds it
  bool operator==(const MountPoint& o) const { return path == o.path && device == o.device; }
};

// The device number of major:minor, as st_dev holds it (statx and the
// table give the two halves apart).
std::uint64_t DeviceOfStatx(unsigned major, unsigned minor);

// Every mount of text in its order; a line that does not have the fields
// above, or whose device or mount point cannot be read, is left out.
std::vector<MountPoint> ParseMountInfo(std::string_view text);

}  // namespace pelorin
