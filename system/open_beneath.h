// SPDX-License-Identifier: MIT
#pragma once
// Opening a name below a folder the game holds open, only the way the
// search walks: never through a link, never onto another volume. The
// search opens its folders this way and the reader the texts it found, so
// a text is read only where it was found.

#include <string>

namespace pelorin {

// Opens relative (names joined by '/', without "..") below the folder open
// as from, with flags (O_NOFOLLOW and O_CLOEXEC added). A link anywhere
// is refused (ELOOP, or ENOTDIR for a link on the way), and so is the
// mount point of another volume (EXDEV), which is never opened, so that a
// share whose server hangs is never asked. A mount of from's own volume (a
// bind mount) is passed, as the search passes it. -1 with errno.
//
// A volume that is no mount point (a btrfs subvolume) may be passed where
// openat2 answers: a caller that keeps to one volume compares the device
// of what it opened.
//
// The kernel checks the whole path in one openat2 call where it can; where
// a mount point is on the way, or the kernel has no openat2, the path is
// walked by OpenBeneathByName.
int OpenBeneath(int from, const std::string& relative, int flags);

// The same, one name at a time: each name is looked at before it is opened,
// from what the kernel already holds, and its volume compared again once
// it is open.
int OpenBeneathByName(int from, const std::string& relative, int flags);

}  // namespace pelorin
