// SPDX-License-Identifier: MIT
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

// What the file open as file is; closes it and keeps errno when fstat fails.
bool Describe(Descriptor& file, struct stat& info, const FileCalls& calls) {
  if (calls.fstat(file.get(), &info) == 0) return true;
  const int error = errno;
  file.Close();
  errno = error;
  return false;
}

}  // namespace

const FileCalls& SystemFileCalls() {
  static const FileCalls calls{
      [](int fd, struct stat* info) { return ::fstat(fd, info); },
      [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); },
  };
  return calls;
}

OpenOutcome OpenRegularFile(const FileOpener& open, Descriptor& file, struct stat& info,
                            std::uint64_t maxBytes, const FileCalls& calls) {
  Descriptor seen(open(O_PATH));
  if (seen.get() < 0 || !Describe(seen, info, calls)) return OpenOutcome::Failed;
  if (const auto refused = Refusal(info, maxBytes)) return *refused;
  file.reset(open(O_RDONLY | O_NONBLOCK | O_NOCTTY));
  // What the name was before this open says nothing for sure about what was
  // opened: without the opened file's own answer, nothing is read.
  if (file.get() < 0 || !Describe(file, info, calls)) return OpenOutcome::Failed;
  if (const auto refused = Refusal(info, maxBytes)) {
    file.Close();
    return *refused;
  }
  return OpenOutcome::Opened;
}

}  // namespace pelorin
