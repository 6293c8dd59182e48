// SPDX-License-Identifier: MIT
#include "system/posix_file_reader.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/diagnostics.h"
#include "engine/text_helpers.h"

namespace pelorin {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw FileReadError(path + ": " + std::strerror(error));
}

// Whether the name open as fd lies on device. AT_STATX_DONT_SYNC takes what
// the kernel holds, so a share whose server hangs is not asked.
bool OnDevice(int fd, dev_t device) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, 0, &info) != 0)
    return false;
  return makedev(info.stx_dev_major, info.stx_dev_minor) == device;
}

// fd, or -1 with EXDEV (closing fd) when it lies on another volume.
int OnDeviceOrClosed(int fd, dev_t device) {
  if (fd < 0 || OnDevice(fd, device)) return fd;
  ::close(fd);
  errno = EXDEV;
  return -1;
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

int OpenBeneath(int folder, dev_t device, const std::string& relative, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
  // EAGAIN: a rename or a mount somewhere raced the walk; the kernel asks
  // for another try, which a folder renamed over and over may refuse too.
  long fd = -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EAGAIN) break;
  }
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  return OpenBeneathByName(folder, device, relative, flags);
}

int OpenBeneathByName(int folder, dev_t device, const std::string& relative, int flags) {
  Descriptor here(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::size_t start = 0;
  for (;;) {
    if (here.get() < 0) return -1;
    const std::size_t slash = relative.find('/', start);
    const std::string name = relative.substr(start, slash - start);
    if (name == "..") {
      errno = EXDEV;
      return -1;
    }
    if (slash == std::string::npos) {
      const int fd = ::openat(here.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
      return (flags & O_PATH) != 0 ? OnDeviceOrClosed(fd, device) : fd;
    }
    start = slash + 1;
    if (name.empty() || name == ".") continue;
    here.reset(OnDeviceOrClosed(
        ::openat(here.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), device));
  }
}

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
    return open_(searched->folder.get(), searched->device, path.substr(searched->path.size()),
                 flags);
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
  // The opener keeps to the folder's volume; this holds whatever it is.
  if (searched && info.st_dev != searched->device) Fail(path, EXDEV);
  return ReadOpenedFile(file.get(), path, info, calls_);
}

}  // namespace pelorin
