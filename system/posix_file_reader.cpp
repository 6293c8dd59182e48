// SPDX-License-Identifier: MIT
#include "system/posix_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/diagnostics.h"
#include "engine/text_helpers.h"

namespace pelorin {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw FileReadError(path + ": " + std::strerror(error));
}

// Every byte of the regular file open as fd (info its own), up to the limit.
std::string ReadOpenedFile(int fd, const std::string& path, const struct stat& info,
                           const FileCalls& calls) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    // One byte past the limit is enough to tell a file that grew.
    const std::size_t wanted =
        std::min(sizeof buffer, static_cast<std::size_t>(kMaxReadBytes + 1 - bytes.size()));
    const ssize_t n = calls.read(fd, buffer, wanted);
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

}  // namespace

struct PosixFileReader::SearchedFolder {
  std::string path;  // ends in '/'
  Descriptor folder;
  dev_t device = 0;
};

PosixFileReader::PosixFileReader(const FileCalls& calls, BeneathOpener open)
    : calls_(calls), open_(open) {}

PosixFileReader::~PosixFileReader() = default;

// Each folder is held open as it is now, the links above it followed as
// the search is about to follow them.
void PosixFileReader::ReadFoundTextsBeneath(const std::vector<std::string>& folders) {
  searched_.clear();
  for (const std::string& path : folders) {
    auto searched = std::make_unique<SearchedFolder>();
    searched->path = WithOneSlash(path);
    searched->folder.reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (searched->folder.get() < 0 || ::fstat(searched->folder.get(), &info) != 0) {
      // Nothing can be found there; a path below it is read as any other.
      NotePassedOver("cannot hold the searched folder " + path + ": " + std::strerror(errno));
      continue;
    }
    searched->device = info.st_dev;
    searched_.push_back(std::move(searched));
  }
}

// The innermost searched folder whose path path begins with.
const PosixFileReader::SearchedFolder* PosixFileReader::SearchedFolderOf(
    const std::string& path) const {
  const SearchedFolder* found = nullptr;
  for (const auto& searched : searched_) {
    if (path.size() > searched->path.size() &&
        path.compare(0, searched->path.size(), searched->path) == 0 &&
        (!found || searched->path.size() > found->path.size()))
      found = searched.get();
  }
  return found;
}

std::string PosixFileReader::ReadWholeFile(const std::string& path) {
  const SearchedFolder* searched = SearchedFolderOf(path);
  const FileOpener open = [&](int flags) {
    if (!searched) return ::open(path.c_str(), flags | O_CLOEXEC);
    return open_(searched->folder.get(), path.substr(searched->path.size()), flags);
  };
  struct stat info {};
  Descriptor file;
  switch (OpenRegularFile(open, file, info, kMaxReadBytes, calls_)) {
    case OpenOutcome::Opened:
      break;
    case OpenOutcome::NotRegular:
      Fail(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    case OpenOutcome::TooLarge:
      Fail(path, EFBIG);
    case OpenOutcome::Failed:
      Fail(path, errno);
  }
  // openat2 keeps to the folder's mount, not to its device: a volume that
  // is no mount point (a btrfs subvolume) is refused here, as the search
  // refuses it.
  if (searched && info.st_dev != searched->device) Fail(path, EXDEV);
  return ReadOpenedFile(file.get(), path, info, calls_);
}

}  // namespace pelorin
