#pragma once
// Question texts read from the disk, behind the FileReader seam
// (engine/file_reader.h).

#include <string>

#include "engine/file_reader.h"
#include "system/regular_file.h"

namespace pelorin {

// Reads regular files only: what the name is (links followed) is learnt
// before it is opened and checked again on the opened file, so a pipe,
// socket or device of that name is an error and is never opened. Never
// reads more than kMaxReadBytes + 1 bytes, also from a file that grows
// while it is read.
class PosixFileReader final : public FileReader {
 public:
  explicit PosixFileReader(const FileCalls& calls = SystemFileCalls()) : calls_(calls) {}
  std::string ReadWholeFile(const std::string& path) override;

 private:
  const FileCalls& calls_;
};

}  // namespace pelorin
