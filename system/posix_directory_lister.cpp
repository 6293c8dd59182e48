// SPDX-License-Identifier: MIT
#include "system/posix_directory_lister.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/mount_table.h"
#include "system/descriptor.h"
#include "system/linux_dirent.h"
#include "system/open_beneath.h"

namespace pelorin {
namespace {

// Large enough that most folders come in one block; readdir's 32 KiB-or-less
// blocks cost more system calls on big folders.
constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;
// Arenas for the whole process: the pool's threads then share a few rather
// than reserving one each.
constexpr int kMallocArenas = 4;

EntryKind KindOfType(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return EntryKind::Folder;
    case DT_REG:
      return EntryKind::RegularFile;
    case DT_LNK:
      return EntryKind::SymbolicLink;
    case DT_UNKNOWN:
      return EntryKind::Unknown;
    default:
      return EntryKind::Other;
  }
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISREG(mode)) return EntryKind::RegularFile;
  if (S_ISLNK(mode)) return EntryKind::SymbolicLink;
  return EntryKind::Other;
}

// O_NONBLOCK: should a pipe take a folder's name between listing and
// opening, O_DIRECTORY refuses it, and nothing can wait on it regardless.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;

// AT_STATX_DONT_SYNC: a network file system answers from what it holds
// instead of asking a server that may be gone.
constexpr int kStatxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;

OpenFolder Refused(int error) {
  const bool wanting = error == EMFILE || error == ENFILE || error == ENOMEM;
  return OpenFolder{wanting ? OpenFolder::Outcome::OutOfDescriptors
                            : OpenFolder::Outcome::Unlistable};
}

// The opened folder's descriptor with its own device: a mount point's
// listing entry still carries the type from the file system underneath.
OpenFolder Opened(int fd) {
  if (fd < 0) return Refused(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return Refused(error);
  }
  return OpenFolder{OpenFolder::Outcome::Opened, fd, static_cast<std::uint64_t>(st.st_dev)};
}

// Folders are their descriptors, so that any thread's reader may use a
// folder another opened; only the listing's buffer is the reader's own.
class PosixFolderReader final : public FolderReader {
 public:
  PosixFolderReader() : buffer_(new char[kBufferBytes]) {}

  OpenFolder Open(const std::string& path) override {
    return Opened(::open(path.c_str(), kFolderFlags & ~O_NOFOLLOW));
  }
  OpenFolder OpenBelow(int from, const std::string& relative) override {
    return Opened(OpenBeneath(from, relative, kFolderFlags));
  }
  EntryBatch NextBatch(int folder) override {
    entries_.clear();
    const long bytes = ::syscall(SYS_getdents64, folder, buffer_.get(), kBufferBytes);
    if (bytes <= 0) return {};
    ForEachDirent(buffer_.get(), bytes, [this](const LinuxDirent64& d, const char* name) {
      entries_.push_back(DirectoryEntry{name, std::strlen(name), KindOfType(d.d_type),
                                        static_cast<std::uint64_t>(d.d_ino)});
    });
    return {entries_.data(), entries_.size()};
  }
  std::optional<EntryMetadata> Describe(int folder, const char* name) override {
    struct statx st;
    if (::statx(folder, name, kStatxFlags, STATX_TYPE | STATX_SIZE | STATX_INO, &st) != 0)
      return std::nullopt;
    return EntryMetadata{KindOfMode(st.stx_mode), static_cast<std::uint64_t>(st.stx_size),
                         DeviceOfStatx(st.stx_dev_major, st.stx_dev_minor),
                         static_cast<std::uint64_t>(st.stx_ino)};
  }
  void Close(int folder) override { ::close(folder); }

 private:
  std::unique_ptr<char[]> buffer_;
  std::vector<DirectoryEntry> entries_;
};

}  // namespace

PosixDirectoryLister::PosixDirectoryLister() {
  ::mallopt(M_ARENA_MAX, kMallocArenas);
  // The soft limit is the one the kernel enforces; the hard one only caps
  // how far the soft may be raised.
  struct rlimit limit;
  rlim_t budget = 256;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    budget = std::min<rlim_t>(budget, limit.rlim_cur / 4);
  descriptorBudget_ = budget < 1 ? 1 : static_cast<int>(budget);
}

std::optional<std::uint64_t> PosixDirectoryLister::DeviceOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_dev);
}

std::optional<std::string> PosixDirectoryLister::MountInfo() {
  const Descriptor file(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  std::string table;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    table.append(buffer, static_cast<std::size_t>(n));
  }
  return table;
}

std::optional<std::string> PosixDirectoryLister::ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

std::unique_ptr<FolderReader> PosixDirectoryLister::NewFolderReader() {
  return std::make_unique<PosixFolderReader>();
}

}  // namespace pelorin
