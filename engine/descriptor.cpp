/*
 * Opens a regular file within a size limit, testing it by name before the open and by descriptor
 * after it. Both tests share Refusal, and on success info describes the opened file.
 */
#include "engine/descriptor.h"

#include <fcntl.h>

#include <optional>

namespace pelorin {
namespace {

std::optional<OpenOutcome> Refusal(const struct stat& info, std::uint64_t maxBytes) {
  if (!S_ISREG(info.st_mode)) return OpenOutcome::NotRegular;
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return OpenOutcome::TooLarge;
  return std::nullopt;
}

}  // namespace

OpenOutcome OpenRegularFile(const std::string& path, Descriptor& file, struct stat& info,
                            std::uint64_t maxBytes) {
  if (::stat(path.c_str(), &info) != 0) return OpenOutcome::Failed;
  if (const auto refused = Refusal(info, maxBytes)) return *refused;
  // O_NONBLOCK keeps a FIFO put there since the stat from blocking the open.
  file.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) return OpenOutcome::Failed;
  if (const auto refused = Refusal(info, maxBytes)) {
    file.Close();
    return *refused;
  }
  return OpenOutcome::Opened;
}

}  // namespace pelorin
