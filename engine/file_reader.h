#pragma once
// Reading a whole file, behind a seam: the question-text pool and the view's
// loader read through it, and tests can make any read fail.

#include <stdexcept>
#include <string>

namespace pelorin {

struct FileReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Every byte of the file at path (the path's bytes as the file system
  // gives them). Throws FileReadError when it cannot be opened or read.
  virtual std::string ReadWholeFile(const std::string& path) = 0;
};

// Reads regular files only; a pipe or device of that name is an error, never
// a wait.
class PosixFileReader final : public FileReader {
 public:
  std::string ReadWholeFile(const std::string& path) override;
};

}  // namespace pelorin
