#pragma once
// Reading a whole file, behind a seam: the question-text pool and the view's
// loader read through it, and tests can make any read fail.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pelorin {

struct FileReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The largest file read whole: a question text is at most 10000 bytes when
// the search finds it, and one that has grown past this since (a log named
// .txt, a sparse file) is refused rather than held in memory.
inline constexpr std::uint64_t kMaxReadBytes = std::uint64_t{1} << 20;

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Every byte of the file at path (the path's bytes as the file system
  // gives them). Throws FileReadError when it cannot be opened or read, or
  // when it holds more than kMaxReadBytes.
  virtual std::string ReadWholeFile(const std::string& path) = 0;
};

// Reads regular files only: what the name is (links followed) is learnt
// before it is opened and checked again on the opened file, so a pipe,
// socket or device of that name is an error and is never opened. Never
// reads more than kMaxReadBytes + 1 bytes, also from a file that grows
// while it is read.
class PosixFileReader final : public FileReader {
 public:
  std::string ReadWholeFile(const std::string& path) override;
};

}  // namespace pelorin
