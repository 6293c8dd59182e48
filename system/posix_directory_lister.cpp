#include "system/posix_directory_lister.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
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

#include "engine/mount_table.h"
#include "system/descriptor.h"
#include "system/linux_dirent.h"

namespace pelorin {
namespace {

// Large enough that most folders come in one block, small enough that one
// buffer per depth stays cheap; readdir's 32 KiB-or-less blocks cost more
// system calls on big folders.
constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;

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
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

// AT_STATX_DONT_SYNC: a network file system answers from what it holds
// instead of asking a server that may be gone.
constexpr int kStatxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;

std::optional<EntryMetadata> DescribeAt(int folder, const char* name) {
  struct statx st;
  if (::statx(folder, name, kStatxFlags, STATX_TYPE | STATX_SIZE | STATX_INO, &st) != 0)
    return std::nullopt;
  return EntryMetadata{KindOfMode(st.stx_mode), static_cast<std::uint64_t>(st.stx_size),
                       DeviceOfStatx(st.stx_dev_major, st.stx_dev_minor),
                       static_cast<std::uint64_t>(st.stx_ino)};
}

// The opened folder's descriptor with its own device: a mount point's
// listing entry still carries the type from the file system underneath.
std::optional<OpenFolder> Opened(int fd) {
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return OpenFolder{fd, static_cast<std::uint64_t>(st.st_dev)};
}

// Folders are their descriptors, so that any thread's reader may use a
// folder another opened; only the listing's buffer is the reader's own.
class PosixFolderReader final : public FolderReader {
 public:
  PosixFolderReader() : buffer_(new char[kBufferBytes]) {}

  std::optional<OpenFolder> Open(const std::string& path) override {
    return Opened(::open(path.c_str(), kFolderFlags));
  }
  std::optional<OpenFolder> OpenChild(int parent, const char* name) override {
    return Opened(::openat(parent, name, kFolderFlags | O_NOFOLLOW));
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
    return DescribeAt(folder, name);
  }
  void Close(int folder) override { ::close(folder); }
  long DiskReads() override {
    struct rusage usage;
    return ::getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_inblock : 0;
  }

 private:
  std::unique_ptr<char[]> buffer_;
  std::vector<DirectoryEntry> entries_;
};

}  // namespace

// The search's descriptors stay far under the process's limit, so that the
// game's own files and the libraries' still open while it runs.
PosixDirectoryLister::PosixDirectoryLister() {
  struct rlimit limit;
  rlim_t budget = 256;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    budget = std::min<rlim_t>(budget, limit.rlim_cur / 4);
  descriptorBudget_ = budget < 1 ? 1 : static_cast<int>(budget);
}

PosixDirectoryLister::~PosixDirectoryLister() {
  while (depth_ > 0) Close(depth_ - 1);
}

int PosixDirectoryLister::SearchFirstWorkers() const {
  int first = firstWorkers_;
  if (first == 0) {
    cpu_set_t cores;
    first = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
  }
  return std::clamp(first, 1, workers_);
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

std::optional<std::uint64_t> PosixDirectoryLister::DeviceOfEntry(int folder, const char* name) {
  struct statx st;
  if (::statx(levels_[folder].fd, name, kStatxFlags, STATX_TYPE, &st) != 0) return std::nullopt;
  return DeviceOfStatx(st.stx_dev_major, st.stx_dev_minor);
}

std::optional<OpenFolder> PosixDirectoryLister::Push(int fd) {
  const auto opened = Opened(fd);
  if (!opened) return std::nullopt;
  if (static_cast<std::size_t>(depth_) == levels_.size()) levels_.emplace_back();
  Level& level = levels_[depth_];
  if (!level.buffer) level.buffer.reset(new char[kBufferBytes]);
  level.fd = fd;
  level.ended = false;
  level.entries.clear();
  return OpenFolder{depth_++, opened->device};
}

std::optional<OpenFolder> PosixDirectoryLister::Open(const std::string& path) {
  return Push(::open(path.c_str(), kFolderFlags));
}

std::optional<OpenFolder> PosixDirectoryLister::OpenChild(int parent, const char* name) {
  return Push(::openat(levels_[parent].fd, name, kFolderFlags | O_NOFOLLOW));
}

EntryBatch PosixDirectoryLister::NextBatch(int folder) {
  Level& level = levels_[folder];
  level.entries.clear();
  if (level.ended) return {};
  const long bytes = ::syscall(SYS_getdents64, level.fd, level.buffer.get(), kBufferBytes);
  if (bytes <= 0) {
    level.ended = true;
    return {};
  }
  ForEachDirent(level.buffer.get(), bytes, [&level](const LinuxDirent64& d, const char* name) {
    level.entries.push_back(DirectoryEntry{name, std::strlen(name), KindOfType(d.d_type),
                                           static_cast<std::uint64_t>(d.d_ino)});
  });
  return {level.entries.data(), level.entries.size()};
}

std::optional<EntryMetadata> PosixDirectoryLister::Describe(int folder, const char* name) {
  return DescribeAt(levels_[folder].fd, name);
}

std::unique_ptr<FolderReader> PosixDirectoryLister::NewFolderReader() {
  return std::make_unique<PosixFolderReader>();
}

void PosixDirectoryLister::Close(int folder) {
  Level& level = levels_[folder];
  if (level.fd >= 0) ::close(level.fd);
  level.fd = -1;
  level.entries.clear();
  depth_ = folder;
}

}  // namespace pelorin
