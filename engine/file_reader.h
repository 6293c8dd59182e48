// SPDX-License-Identifier: MIT
#pragma once
// Reading a whole file, behind a seam: the question-text pool and the view's
// loader read through it, and tests can make any read fail.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelorin {

struct FileReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The largest file read whole: 64 KiB. A question text is at most 10000
// bytes when the search finds it; one that has grown past this since (a log
// named .txt, a sparse file) is refused. The bound is what the player can
// wait for: judging a text marks every occurrence in the view, and a text
// of 65536 one-byte characters, all the asked one, is the most marks an
// accepted text can need (a few times what a 10000-byte text needs).
inline constexpr std::uint64_t kMaxReadBytes = std::uint64_t{64} << 10;

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Every byte of the file at path (the path's bytes as the file system
  // gives them). Throws FileReadError when it cannot be opened or read, or
  // when it holds more than kMaxReadBytes.
  virtual std::string ReadWholeFile(const std::string& path) = 0;
  // Told the folders the start-up search is about to walk (each ending in
  // '/'): from then on a file whose path lies below one of them is read
  // only as that search can have found it, a regular file reached from
  // the folder without any link and without leaving its volume; a file
  // that is now a link or on another volume cannot be read. Links above
  // the folders count as the search met them. A reader that reads no disk
  // has nothing to do.
  virtual void ReadFoundTextsBeneath(const std::vector<std::string>& folders) {
    static_cast<void>(folders);
  }
};

}  // namespace pelorin
