#include "system/regular_file.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>

namespace pelorin {
namespace {

std::optional<OpenOutcome> Refusal(const struct stat& info, std::uint64_t maxBytes) {
  if (!S_ISREG(info.st_mode)) return OpenOutcome::NotRegular;
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return OpenOutcome::TooLarge;
  return std::nullopt;
}

}  // namespace

const FileCalls& SystemFileCalls() {
  static const FileCalls calls{
      [](const char* path, struct stat* info) { return ::stat(path, info); },
      [](int fd, struct stat* info) { return ::fstat(fd, info); },
      [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); },
  };
  return calls;
}

OpenOutcome OpenRegularFile(const std::string& path, Descriptor& file, struct stat& info,
                            std::uint64_t maxBytes, const FileCalls& calls) {
  if (calls.stat(path.c_str(), &info) != 0) return OpenOutcome::Failed;
  if (const auto refused = Refusal(info, maxBytes)) return *refused;
  file.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return OpenOutcome::Failed;
  // What the name was before the open says nothing for sure about what was
  // opened: without the opened file's own answer, nothing is read.
  if (calls.fstat(file.get(), &info) != 0) {
    const int error = errno;
    file.Close();
    errno = error;
    return OpenOutcome::Failed;
  }
  if (const auto refused = Refusal(info, maxBytes)) {
    file.Close();
    return *refused;
  }
  return OpenOutcome::Opened;
}

}  // namespace pelorin
