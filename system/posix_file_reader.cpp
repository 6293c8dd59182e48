#include "system/posix_file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pelorin {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw FileReadError(path + ": " + std::strerror(error));
}

}  // namespace

std::string PosixFileReader::ReadWholeFile(const std::string& path) {
  struct stat info {};
  Descriptor file;
  switch (OpenRegularFile(path, file, info, kMaxReadBytes, calls_)) {
    case OpenOutcome::Opened:
      break;
    case OpenOutcome::NotRegular:
      Fail(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    case OpenOutcome::TooLarge:
      Fail(path, EFBIG);
    case OpenOutcome::Failed:
      Fail(path, errno);
  }

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    // One byte past the limit is enough to tell a file that grew.
    const std::size_t wanted =
        std::min(sizeof buffer, static_cast<std::size_t>(kMaxReadBytes + 1 - bytes.size()));
    const ssize_t n = calls_.read(file.get(), buffer, wanted);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, errno);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    // Growing while it is read: refused as if it had been that large.
    if (bytes.size() > kMaxReadBytes) Fail(path, EFBIG);
  }
  return bytes;
}

}  // namespace pelorin
