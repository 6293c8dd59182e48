// SPDX-License-Identifier: MIT
#pragma once
// Question texts read from the disk, behind the FileReader seam
// (engine/file_reader.h).

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/file_reader.h"
#include "system/regular_file.h"

namespace pelorin {

// Opens relative (a path without "..") below the folder open as folder,
// which lies on device, with flags: never through a link (ELOOP, or ENOTDIR
// for a link on the way) and never onto another volume (EXDEV). -1 with
// errno when it cannot.
using BeneathOpener = int (*)(int folder, dev_t device, const std::string& relative, int flags);

// openat2 with RESOLVE_BENEATH, RESOLVE_NO_SYMLINKS and RESOLVE_NO_XDEV,
// the kernel checking every step; where the kernel has no openat2, the
// same name by name (OpenBeneathByName).
int OpenBeneath(int folder, dev_t device, const std::string& relative, int flags);
// One name at a time, each opened O_PATH|O_NOFOLLOW in the folder the last
// one opened, and its volume asked of the opened name from what the kernel
// already holds (no request to a file system that may hang).
int OpenBeneathByName(int folder, dev_t device, const std::string& relative, int flags);

// Reads regular files only: what the name is, is learnt before it is opened
// and checked again on the opened file, so a pipe, socket or device of that
// name is an error and is never opened. Never reads more than kMaxReadBytes
// + 1 bytes, also from a file that grows while it is read. Below a searched
// folder, a file is opened through open, as the search found it.
class PosixFileReader final : public FileReader {
 public:
  explicit PosixFileReader(const FileCalls& calls = SystemFileCalls(),
                           BeneathOpener open = OpenBeneath);
  ~PosixFileReader() override;
  std::string ReadWholeFile(const std::string& path) override;
  void ReadFoundTextsBeneath(const std::vector<std::string>& folders) override;

 private:
  struct SearchedFolder;
  const SearchedFolder* SearchedFolderOf(const std::string& path) const;

  const FileCalls& calls_;
  BeneathOpener open_;
  std::vector<std::unique_ptr<SearchedFolder>> searched_;
};

}  // namespace pelorin
