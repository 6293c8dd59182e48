// SPDX-License-Identifier: MIT
#include "engine/mount_table.h"

#include <sys/sysmacros.h>

#include <charconv>

namespace pelorin {
namespace {

// Turns mount table text into MountPoint entries in one forward pass. ParseMountInfo cuts off a
// line, Fields splits it, ParseNumber reads both device halves and Unescaped decodes the path. A
// line that fails a step is skipped, and the rest are still read.
bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The kernel escapes with exactly three octal digits; anything else after a
// backslash is taken as it stands.
std::string Unescaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      // "\040" gives 0 << 6 | 4 << 3 | 0 = 32, a space.
      out.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                      (field[i + 3] - '0')));
      // Decoded output is not scanned again, so "\134040" comes out as the four characters "\040".
      i += 3;
      continue;
    }
    out.push_back(field[i]);
  }
  return out;
}

bool ParseNumber(std::string_view text, unsigned& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so "8x" fails on end; overflow fails on error.
  return error == std::errc() && end == text.data() + text.size();
}

// Splits line at single spaces into its first count fields; false when it
// has fewer.
template <std::size_t N>
bool Fields(std::string_view line, std::string_view (&fields)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t space = line.find(' ');
    fields[i] = line.substr(0, space);
    // Two spaces in a row give an empty field and fail here.
    if (fields[i].empty()) return false;
    // Only the last wanted field may end the line.
    if (space == std::string_view::npos) {
      if (i + 1 != N) return false;
      line = {};
    } else {
      line.remove_prefix(space + 1);
    }
  }
  return true;
}

}  // namespace

std::uint64_t DeviceOfStatx(unsigned major, unsigned minor) {
  return static_cast<std::uint64_t>(makedev(major, minor));
}

std::vector<MountPoint> ParseMountInfo(std::string_view text) {
  std::vector<MountPoint> mounts;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    // npos + 1 would wrap to 0, and an unterminated last line would loop forever.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    std::string_view fields[5];
    if (!Fields(line, fields)) continue;
    const std::string_view device = fields[2];
    const std::size_t colon = device.find(':');
    unsigned major = 0, minor = 0;
    if (colon == std::string_view::npos || !ParseNumber(device.substr(0, colon), major) ||
        !ParseNumber(device.substr(colon + 1), minor))
      continue;
    // Decoded only after the split, so an escaped space cannot cut the path short.
    std::string path = Unescaped(fields[4]);
    if (path.empty() || path[0] != '/') continue;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    mounts.push_back(MountPoint{std::move(path), DeviceOfStatx(major, minor)});
  }
  return mounts;
}

}  // namespace pelorin
