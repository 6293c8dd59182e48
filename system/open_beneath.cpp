// SPDX-License-Identifier: MIT
#include "system/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "engine/mount_table.h"
#include "system/descriptor.h"

namespace pelorin {
namespace {

// AT_STATX_DONT_SYNC: a network file system answers from what it holds
// instead of asking a server that may be gone; AT_NO_AUTOMOUNT: looking
// at a name mounts nothing.
constexpr int kLookFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;

// The type and the volume of name in at (of at itself for ""), or false
// with errno.
bool Look(int at, const char* name, unsigned& mode, std::uint64_t& device) {
  struct statx info {};
  const int flags = *name == '\0' ? kLookFlags | AT_EMPTY_PATH : kLookFlags;
  if (::statx(at, name, flags, STATX_TYPE, &info) != 0) return false;
  mode = info.stx_mode;
  device = DeviceOfStatx(info.stx_dev_major, info.stx_dev_minor);
  return true;
}

int Refuse(int error) {
  errno = error;
  return -1;
}

// name in the open folder at, on device: refused when it is a link or on
// another volume, before it is opened and again once it is.
int OpenOne(int at, const std::string& name, std::uint64_t device, int flags, bool onTheWay) {
  if (name == "..") return Refuse(EXDEV);
  unsigned mode = 0;
  std::uint64_t seen = 0;
  if (!Look(at, name.c_str(), mode, seen)) return -1;
  if (S_ISLNK(mode)) return Refuse(onTheWay ? ENOTDIR : ELOOP);
  if (onTheWay && !S_ISDIR(mode)) return Refuse(ENOTDIR);
  if (seen != device) return Refuse(EXDEV);
  Descriptor opened(::openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
  // The name may have changed between the look and the opening.
  if (opened.get() < 0 || !Look(opened.get(), "", mode, seen)) return -1;
  if (seen != device) return Refuse(EXDEV);
  if (S_ISLNK(mode)) return Refuse(ELOOP);
  return opened.Release();
}

}  // namespace

int OpenBeneath(int from, const std::string& relative, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
  // EAGAIN: a rename or a mount somewhere raced the walk; the kernel asks
  // for another try, which a folder renamed over and over may refuse too.
  long fd = -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    fd = ::syscall(SYS_openat2, from, relative.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EAGAIN) break;
  }
  if (fd >= 0) return static_cast<int>(fd);
  // openat2 refuses every mount point, also a bind mount of the same volume.
  if (errno != EXDEV && errno != ENOSYS) return -1;
  return OpenBeneathByName(from, relative, flags);
}

int OpenBeneathByName(int from, const std::string& relative, int flags) {
  unsigned mode = 0;
  std::uint64_t device = 0;
  if (!Look(from, "", mode, device)) return -1;
  Descriptor here;
  int at = from;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = relative.find('/', start);
    const std::string name = relative.substr(start, slash - start);
    if (slash == std::string::npos) return OpenOne(at, name, device, flags, false);
    start = slash + 1;
    if (name.empty() || name == ".") continue;
    here.reset(OpenOne(at, name, device, O_PATH | O_DIRECTORY, true));
    if (here.get() < 0) return -1;
    at = here.get();
  }
}

}  // namespace pelorin
