// SPDX-License-Identifier: MIT
#pragma once
// Question texts read from the disk, behind the FileReader seam
// (engine/file_reader.h).

#include <memory>
#include <string>
#include <vector>

#include "engine/file_reader.h"
#include "system/open_beneath.h"
#include "system/regular_file.h"

namespace pelorin {

// How a text below a searched folder is opened (OpenBeneath; tests pass
// the walk name by name).
using BeneathOpener = int (*)(int folder, const std::string& relative, int flags);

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
