#include "engine/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/descriptor.h"

namespace pelorin {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw FileReadError(path + ": " + std::strerror(error));
}

// 0 for a regular file of at most kMaxReadBytes, else the error refusing it.
int Refusal(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  if (static_cast<std::uint64_t>(info.st_size) > kMaxReadBytes) return EFBIG;
  return 0;
}

}  // namespace

std::string PosixFileReader::ReadWholeFile(const std::string& path) {
  // Opening some devices has effects of its own, so the name is looked at
  // first.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) Fail(path, errno);
  if (const int refused = Refusal(info)) Fail(path, refused);
  // O_NONBLOCK: a FIFO put there since must not wait for a writer.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) Fail(path, errno);
  if (::fstat(file.get(), &info) != 0) Fail(path, errno);
  if (const int refused = Refusal(info)) Fail(path, refused);

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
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
