#pragma once
// The one way the game opens a file it reads whole: only a regular file,
// and nothing opened before its kind is known.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "system/descriptor.h"

namespace pelorin {

// What a whole-file read asks of the system about a file, and its reads.
// Tests put their own calls here to have an opened file misreport itself or
// grow while it is read.
struct FileCalls {
  int (*stat)(const char* path, struct stat* info);
  int (*fstat)(int fd, struct stat* info);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
};

// The system's own stat, fstat and read.
const FileCalls& SystemFileCalls();

enum class OpenOutcome {
  Opened,      // file is open for reading; info is the opened file's
  NotRegular,  // the name is no regular file; info says what it is
  TooLarge,    // a regular file of more than maxBytes
  Failed,      // errno holds the reason
};

// Opens the file at path for reading, only when it is a regular file (links
// followed) of at most maxBytes. What the name is, is learnt before anything
// is opened, since opening some devices has effects of its own, and asked
// again of the opened file, since the name may have been replaced meanwhile;
// a pipe put there then never makes the open wait. file is open only when
// the outcome is Opened; an opened file that fstat cannot describe is
// closed again and Failed.
OpenOutcome OpenRegularFile(const std::string& path, Descriptor& file, struct stat& info,
                            std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max(),
                            const FileCalls& calls = SystemFileCalls());

}  // namespace pelorin
