// SPDX-License-Identifier: MIT
#pragma once
// The one way the game opens a file it reads whole: only a regular file,
// and nothing opened for reading before its kind is known.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "system/descriptor.h"

namespace pelorin {

// What a whole-file read asks of the system about an opened file, and its
// reads. Tests put their own calls here to have an opened file misreport
// itself or grow while it is read.
struct FileCalls {
  int (*fstat)(int fd, struct stat* info);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
};

// The system's own fstat and read.
const FileCalls& SystemFileCalls();

enum class OpenOutcome {
  Opened,      // file is open for reading; info is the opened file's
  NotRegular,  // the name is no regular file; info says what it is
  TooLarge,    // a regular file of more than maxBytes
  Failed,      // errno holds the reason
};

// Opens the file a name leads to: the caller's way of opening it, given the
// flags to open it with (O_CLOEXEC is the opener's to add); -1 with errno.
using FileOpener = std::function<int(int flags)>;

// Opens for reading what open leads to, only when it is a regular file of
// at most maxBytes. What it is, is learnt first on a descriptor that opens
// nothing (O_PATH), since opening some devices has effects of its own, and
// asked again of the file opened for reading, since the name may have been
// replaced meanwhile; that open never waits (O_NONBLOCK), so a pipe put
// there then is refused, not waited on. file is open only when the outcome
// is Opened; an opened file that fstat cannot describe is closed again and
// Failed.
OpenOutcome OpenRegularFile(const FileOpener& open, Descriptor& file, struct stat& info,
                            std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max(),
                            const FileCalls& calls = SystemFileCalls());

}  // namespace pelorin
