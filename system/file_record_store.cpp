#include "system/file_record_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <utility>

#include "engine/diagnostics.h"
#include "engine/text_helpers.h"
#include "system/descriptor.h"
#include "system/regular_file.h"

namespace pelorin {
namespace {

// As many links as the kernel itself follows before it gives up.
constexpr int kMaxLinks = 40;

using RecordBytes = std::array<unsigned char, kRecordBytes>;

[[noreturn]] void FailRead(const std::string& path, int error) {
  throw RecordError("Cannot read the record " + path + ": " + std::strerror(error));
}

[[noreturn]] void FailWrite(const std::string& path, int error) {
  throw RecordError("Cannot save the record " + path + ": " + std::strerror(error));
}

[[noreturn]] void FailWrite(const std::string& path, const char* why) {
  throw RecordError("Cannot save the record " + path + ": " + why);
}

// A path that names nothing: no record, rather than a failure.
bool NamesNothing(int error) { return error == ENOENT || error == ENOTDIR; }

// A path that names no file to read: nothing, a dangling link or a loop of
// links. Reading finds no record there, as it finds none in a folder.
bool NamesNoFile(int error) { return NamesNothing(error) || error == ELOOP; }

// The prefix and suffix of the names of the new files a save writes beside
// the record.
constexpr char kTempPrefix[] = ".record.dat.";
constexpr char kTempSuffix[] = ".tmp";

// folder without its final slashes, as a link to a folder is named ("/"
// stays "/").
std::string WithoutFinalSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Gives what this save created (the file open as fd, or the folder at path)
// the owner and group in from: those of the record it replaces or of the
// folder it was made in, so that a run with sudo leaves nothing its player
// cannot replace. Where the process may not give a file away (a player), it
// keeps the owner it was created with, as any file would, and that fails
// nothing; but a player may give a file any group they belong to, so the
// group alone is still kept: a shared, group-writable record stays the
// group's.
template <typename Chown>
void TakeOwner(Chown chown, const struct stat& from, const std::string& what) {
  if (chown(from.st_uid, from.st_gid) == 0) return;
  const int error = errno;
  if (error == EPERM && chown(static_cast<uid_t>(-1), from.st_gid) == 0) {
    NotePassedOver("cannot give " + what + " its owner, kept its group: " + std::strerror(error));
    return;
  }
  NotePassedOver("cannot give " + what + " its owner: " + std::strerror(error));
}
void TakeOwnerOf(int fd, const struct stat& from, const std::string& what) {
  TakeOwner([fd](uid_t uid, gid_t gid) { return ::fchown(fd, uid, gid); }, from, what);
}
void TakeOwnerOf(const std::string& path, const struct stat& from) {
  TakeOwner(
      [&path](uid_t uid, gid_t gid) {
        return ::fchownat(AT_FDCWD, path.c_str(), uid, gid, AT_SYMLINK_NOFOLLOW);
      },
      from, path);
}

// mkdir -p. A component that exists but is no folder is reported as such.
void MakeFolders(const std::string& folder, const std::string& recordPath) {
  if (folder.empty() || IsFolder(folder)) return;
  std::size_t end = 0;
  while (end != std::string::npos) {
    end = folder.find('/', end + 1);
    const std::string prefix = folder.substr(0, end);
    if (prefix.empty() || prefix == "/") continue;
    if (::mkdir(prefix.c_str(), 0777) == 0) {
      struct stat parent {};
      if (::stat(FolderOf(prefix).c_str(), &parent) == 0) TakeOwnerOf(prefix, parent);
      continue;
    }
    const int error = errno;
    // mkdir may refuse an existing folder with something other than EEXIST
    // (no write permission on its parent, a read-only volume).
    if (IsFolder(prefix)) continue;
    FailWrite(recordPath, error == EEXIST ? ENOTDIR : error);
  }
}

// What the link at path (lstat gave info) holds.
std::string LinkText(const std::string& path, const struct stat& info,
                     const std::string& recordPath) {
  std::string text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 256), '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0) FailWrite(recordPath, errno);
    if (static_cast<std::size_t>(n) < text.size()) {
      text.resize(static_cast<std::size_t>(n));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// The name a chain of links ends at, or path itself when it is no link;
// the end need not exist (a link to a missing file creates that file).
//
// A link is written through only where every link of the chain and what it
// ends at (or, for a missing end, the folder it would be made in) belong to
// the user the game runs as: as with the kernel's protected symlinks, a
// link may be trusted only as far as whoever made it may be. Otherwise a
// player who can write the program folder of a copy that root runs could
// have root replace any file of the system, or another player's. Anything
// else is refused before anything is written.
std::string OwnLinkTarget(const std::string& path, const std::string& recordPath) {
  const uid_t user = ::geteuid();
  std::string current = path;
  bool linked = false;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (!NamesNothing(errno)) FailWrite(recordPath, errno);
      struct stat folder {};
      if (linked && ::stat(FolderOf(current).c_str(), &folder) == 0 && folder.st_uid != user)
        FailWrite(recordPath, "it is a link into a folder of another user; nothing was written");
      return current;
    }
    if (!S_ISLNK(info.st_mode)) {
      if (linked && info.st_uid != user)
        FailWrite(recordPath, "it is a link to a file of another user; nothing was written");
      return current;
    }
    if (info.st_uid != user)
      FailWrite(recordPath, "it is reached through a link of another user; nothing was written");
    linked = true;
    const std::string target = LinkText(current, info, recordPath);
    current = (!target.empty() && target[0] == '/') ? target : FolderOf(current) + target;
  }
  FailWrite(recordPath, ELOOP);
}

// The file the record at path is written to: its folder and its own name
// each followed only through the user's own links (OwnLinkTarget).
std::string RecordTarget(const std::string& path) {
  const std::string ownFolder = OwnLinkTarget(WithoutFinalSlash(FolderOf(path)), path);
  const std::string name = path.substr(path.rfind('/') + 1);
  return OwnLinkTarget(WithOneSlash(ownFolder) + name, path);
}

// A fresh file in the folder open as dir, made by this call alone (O_EXCL),
// with the permissions a new file gets from the umask; gives its name.
std::string CreateTempFile(int dir, const std::string& recordPath, Descriptor& file) {
  std::random_device device;
  std::mt19937 names(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = kTempPrefix + std::to_string(::getpid()) + "." +
                             std::to_string(names() % 1000000000u) + kTempSuffix;
    const int fd = ::openat(dir, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      file.reset(fd);
      return name;
    }
    if (errno != EEXIST) FailWrite(recordPath, errno);
  }
  FailWrite(recordPath, EEXIST);
}

void WriteAll(int fd, const RecordBytes& bytes, const std::string& recordPath) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWrite(recordPath, errno);
    }
    // A write that takes nothing would never finish: the volume is full.
    if (n == 0) FailWrite(recordPath, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
}

// A run of decimal digits without a leading zero, of at most maxDigits, as
// std::to_string writes a positive number; its value, or 0 when it is none.
std::uint64_t PositiveNumber(std::string_view digits, std::size_t maxDigits) {
  if (digits.empty() || digits.size() > maxDigits || digits[0] == '0') return 0;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// The process that made the file of this name, when the name is exactly one
// that CreateTempFile gives: the prefix, the process id, a dot, a number
// below 10^9 and ".tmp". Any other name (a player's .record.dat.bak) has no
// maker and is never removed.
std::optional<pid_t> TempFileMaker(std::string_view name) {
  constexpr std::string_view kPrefix = kTempPrefix;
  constexpr std::string_view kSuffix = kTempSuffix;
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return std::nullopt;
  const std::string_view middle =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dot = middle.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::uint64_t pid = PositiveNumber(middle.substr(0, dot), 10);
  const std::string_view number = middle.substr(dot + 1);
  const bool numberOk = number == "0" || PositiveNumber(number, 9) != 0;
  if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()) || !numberOk)
    return std::nullopt;
  return static_cast<pid_t>(pid);
}

// A save's new file lives for the few milliseconds between its creation and
// its rename. One that outlived its maker, or any save, is left over.
// The maker's id is only asked of this process's own view of the system:
// another copy in a sandbox of its own (a separate process namespace) may
// share the folder, so a file whose maker seems gone is still given a
// minute, which no save takes; and an id may have been reused, so after an
// hour a file is left over whoever holds the id.
constexpr long kSecondsAnySaveTakes = 60;
constexpr long kSecondsNoSaveLasts = 60L * 60;

bool IsLeftOver(pid_t maker, const struct stat& info) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const long age = static_cast<long>(now.tv_sec - info.st_mtim.tv_sec);
  if (age >= kSecondsNoSaveLasts) return true;
  return age >= kSecondsAnySaveTakes && ::kill(maker, 0) != 0 && errno == ESRCH;
}

// A folder's listing, closed (with the descriptor it was opened on) on every
// way out of its scope.
struct ListingCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using FolderListing = std::unique_ptr<DIR, ListingCloser>;

// Removes the new files of saves that never got to their rename (the game
// was killed, the machine went down): nothing else ever would. Only a
// regular file of one link under a name a save gives, and only once it is
// left over; everything else beside the record stays.
void RemoveStaleTempFiles(int folderFd, const std::string& folder) {
  Descriptor listed(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listed.get() < 0) return;
  const int fd = listed.get();
  const FolderListing dir(::fdopendir(fd));
  if (!dir) return;
  listed.Release();  // closed with the listing
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::optional<pid_t> maker = TempFileMaker(entry->d_name);
    if (!maker) continue;
    struct stat info {};
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_nlink != 1 || !IsLeftOver(*maker, info))
      continue;
    if (::unlinkat(fd, entry->d_name, 0) != 0 && errno != ENOENT)
      NotePassedOver("cannot remove " + folder + entry->d_name + ": " + std::strerror(errno));
  }
}

// Removes the new file unless the save got as far as renaming it.
class TempFileGuard {
 public:
  TempFileGuard(int dir, std::string name) : dir_(dir), name_(std::move(name)) {}
  ~TempFileGuard() {
    if (!name_.empty()) ::unlinkat(dir_, name_.c_str(), 0);
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Release() { name_.clear(); }

 private:
  int dir_;
  std::string name_;
};

// What a save replaces in the folder open as dir. The new file takes info's
// owner, group and (when replacing) permission bits: the replaced file's,
// or for a new record the folder's owner and group.
struct SaveTarget {
  bool replacing = false;
  struct stat info {};
};

SaveTarget InspectSaveTarget(int dir, const std::string& name, const std::string& path) {
  SaveTarget target;
  if (::fstatat(dir, name.c_str(), &target.info, AT_SYMLINK_NOFOLLOW) == 0) {
    // Renaming over a folder fails anyway; over a pipe or a device it would
    // replace something that was never a record.
    if (S_ISDIR(target.info.st_mode)) FailWrite(path, EISDIR);
    if (!S_ISREG(target.info.st_mode))
      FailWrite(path, "the name is taken by something other than a file");
    // The rename needs only the folder's permission; a record made
    // read-only keeps being refused, as writing into it would be.
    if (::faccessat(dir, name.c_str(), W_OK, AT_EACCESS) != 0) FailWrite(path, errno);
    target.replacing = true;
  } else if (!NamesNothing(errno) || ::fstat(dir, &target.info) != 0) {
    FailWrite(path, errno);
  }
  return target;
}

// Writes bytes to a new file in the folder open as dir, flushed to disk,
// and renames it over name. Until the rename, any failure removes the new
// file and leaves name as it was.
void RenameNewRecordOver(int dir, const std::string& name, const RecordBytes& bytes,
                         const SaveTarget& replaced, const std::string& path) {
  Descriptor file;
  const std::string temp = CreateTempFile(dir, path, file);
  TempFileGuard guard(dir, temp);
  TakeOwnerOf(file.get(), replaced.info, path);
  // After the owner: a change of owner may clear the set-id bits.
  if (replaced.replacing && ::fchmod(file.get(), replaced.info.st_mode & 07777) != 0)
    FailWrite(path, errno);
  WriteAll(file.get(), bytes, path);
  if (::fsync(file.get()) != 0) FailWrite(path, errno);
  if (file.Close() != 0) FailWrite(path, errno);
  if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) FailWrite(path, errno);
  guard.Release();
}

// Flushing the folder makes a rename in it survive a crash where the file
// system can; where it cannot, the rename is as safe as that file system
// makes it. Some file systems cannot flush a folder at all (EINVAL):
// nothing to say then.
void FlushFolder(int dir, FolderFlush flush, const std::string& path) {
  const Descriptor flushable(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if ((flushable.get() < 0 || flush(flushable.get()) != 0) && errno != EINVAL)
    NotePassedOver("saved " + path + ", but cannot flush its folder: " + std::strerror(errno));
}

}  // namespace

FileRecordStore::FileRecordStore() : FileRecordStore(::fsync) {}

FileRecordStore::FileRecordStore(FolderFlush flushFolder) : flushFolder_(flushFolder) {}

std::optional<GameRecord> FileRecordStore::Read(const std::string& path) {
  struct stat info {};
  Descriptor file;
  switch (OpenRegularFile(path, file, info)) {
    case OpenOutcome::Opened:
      break;
    case OpenOutcome::NotRegular:
    case OpenOutcome::TooLarge:
      return std::nullopt;
    case OpenOutcome::Failed:
      if (NamesNoFile(errno)) return std::nullopt;
      FailRead(path, errno);
  }

  RecordBytes bytes{};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A read that stops after some bytes keeps them, as a short record
      // does; one that reads nothing at all is a record that cannot be read.
      if (done == 0) FailRead(path, errno);
      break;
    }
    if (n == 0) break;  // a short record: the rest stays 0
    done += static_cast<std::size_t>(n);
  }
  return DecodeRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), done));
}

void FileRecordStore::Write(const std::string& path, const GameRecord& record) {
  MakeFolders(FolderOf(path), path);
  const std::string target = RecordTarget(path);
  const std::string folder = FolderOf(target);
  const std::string name = target.substr(folder.size());
  // Everything from here on happens in the folder the checks above found:
  // held open, and refused should a link have taken its name meanwhile.
  const Descriptor dir(
      ::open(WithoutFinalSlash(folder).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0) FailWrite(path, errno);
  const SaveTarget replaced = InspectSaveTarget(dir.get(), name, path);
  const RecordBytes bytes = EncodeRecord(record);
  RemoveStaleTempFiles(dir.get(), folder);
  RenameNewRecordOver(dir.get(), name, bytes, replaced, path);
  // From here on the new record is the one on disk, so the save has
  // succeeded whatever follows.
  FlushFolder(dir.get(), flushFolder_, path);
}

}  // namespace pelorin
