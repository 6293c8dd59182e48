// SPDX-License-Identifier: MIT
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
#include "engine/messages.h"
#include "engine/text_codec.h"
#include "engine/text_helpers.h"
#include "system/descriptor.h"
#include "system/regular_file.h"
#include "system/trusted_path.h"

namespace pelorin {
namespace {

using RecordBytes = std::array<unsigned char, kRecordBytes>;

// The game's sentence with its "{}" replaced by path, as the path's bytes.
std::string Filled(std::u16string_view sentence, const std::string& path) {
  std::string text = Utf16ToUtf8(sentence);
  const std::size_t at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

// The system's own description of error, after the game's sentence; where
// the failure lies on the way to the record, that place first.
std::string SystemReason(const std::string& path, const std::string& where, int error) {
  const std::string described = std::strerror(error);
  return where.empty() || where == path ? described : where + ": " + described;
}

[[noreturn]] void FailRead(const std::string& path, int error, const std::string& where = {}) {
  throw RecordError(Filled(text::kRecordNotRead, path) + "\r" + SystemReason(path, where, error));
}

[[noreturn]] void FailWrite(const std::string& path, int error, const std::string& where = {}) {
  throw RecordError(Filled(text::kRecordNotSaved, path) + "\r" + SystemReason(path, where, error));
}

// A save refused by the game's own rule, said in its words about where.
[[noreturn]] void RefuseWrite(const std::string& path, std::u16string_view reason,
                              const std::string& where) {
  throw RecordError(Filled(text::kRecordNotSaved, path) + "\r" + Filled(reason, where));
}

// The game's words for a refused link, by what it is and where it leads.
std::u16string_view RefusalReason(const PathFailure& failure) {
  switch (failure.refusal) {
    case PathRefusal::LinkOfAnotherUser:
      return failure.folder ? text::kFolderLinkOfAnotherUser : text::kFileLinkOfAnotherUser;
    case PathRefusal::LinkToAnotherUsers:
      return failure.folder ? text::kFolderLinkToAnotherUsers : text::kFileLinkToAnotherUsers;
    case PathRefusal::LinkIntoOthersFolder:
    case PathRefusal::None:
      break;
  }
  return text::kFileLinkIntoOthersFolder;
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

// Where the record at path is saved, missing folders made; a refusal or a
// failure on the way fails the save before anything is written there.
void ResolveSavePlace(const std::string& path, ResolvedPath& place) {
  try {
    ResolveRecordPath(path, MissingFolders::Create, place);
  } catch (const PathFailure& failure) {
    if (failure.refusal == PathRefusal::None) FailWrite(path, failure.error, failure.where);
    RefuseWrite(path, RefusalReason(failure), failure.where);
  }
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
  // Only "no such process" says the maker is gone: a live process of
  // another user answers EPERM.
  return age >= kSecondsAnySaveTakes && ::kill(maker, 0) != 0 && errno == ESRCH;
}

// A folder's listing, closed (with the descriptor it was opened on) on every
// way out of its scope.
struct ListingCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using FolderListing = std::unique_ptr<DIR, ListingCloser>;

// Removes the new file of a save named name in the folder open as fd, when
// it is one that no save will rename any more: only a regular file of one
// link under a name a save gives; everything else beside the record stays.
void RemoveIfStale(int fd, const char* name, const std::string& folder) {
  const std::optional<pid_t> maker = TempFileMaker(name);
  if (!maker) return;
  struct stat info {};
  if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
      info.st_nlink != 1 || !IsLeftOver(*maker, info))
    return;
  if (::unlinkat(fd, name, 0) != 0 && errno != ENOENT)
    NotePassedOver("cannot remove " + folder + name + ": " + std::strerror(errno));
}

// Removes the new files of saves that never got to their rename (the game
// was killed, the machine went down): nothing else ever would. A save is
// on the window's thread, and a folder may hold any number of names, so
// each save looks at the next kSweepEntriesPerSave names only, from where
// the last save in the same folder stopped, and starts over after the
// last; a left-over is found within a round of saves, never all at once.
void RemoveStaleTempFiles(int folderFd, const std::string& folder, SweepPlace& place) {
  Descriptor listed(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (listed.get() < 0 || ::fstat(listed.get(), &info) != 0) return;
  const int fd = listed.get();
  const FolderListing dir(::fdopendir(fd));
  if (!dir) return;
  listed.Release();  // closed with the listing
  if (place.device != info.st_dev || place.inode != info.st_ino) {
    place = SweepPlace{info.st_dev, info.st_ino, 0};
  } else if (place.position != 0) {
    ::seekdir(dir.get(), place.position);
  }
  for (std::size_t seen = 0; seen < kSweepEntriesPerSave; ++seen) {
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      place.position = 0;
      return;
    }
    RemoveIfStale(fd, entry->d_name, folder);
  }
  place.position = ::telldir(dir.get());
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
    if (!S_ISREG(target.info.st_mode)) RefuseWrite(path, text::kNameTakenByNoFile, path);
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
  TakeOwnerAt(file.get(), "", replaced.info, path);
  WriteAll(file.get(), bytes, path);
  // After the owner and the bytes: a change of owner, and a write by a
  // process that may not keep them, clear the set-id bits, which a
  // replaced record keeps, as it keeps its sticky bit.
  if (replaced.replacing && ::fchmod(file.get(), replaced.info.st_mode & 07777) != 0)
    FailWrite(path, errno);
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

// Up to 12 bytes of the record open as fd; a read that stops after some
// bytes keeps them, as a short record does, one that reads nothing at all
// is a record that cannot be read.
GameRecord ReadRecordBytes(int fd, const std::string& path) {
  RecordBytes bytes{};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done == 0) FailRead(path, errno);
      break;
    }
    if (n == 0) break;  // a short record: the rest stays 0
    done += static_cast<std::size_t>(n);
  }
  return DecodeRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), done));
}

}  // namespace

FileRecordStore::FileRecordStore() : FileRecordStore(::fsync) {}

FileRecordStore::FileRecordStore(FolderFlush flushFolder) : flushFolder_(flushFolder) {}

std::optional<GameRecord> FileRecordStore::Read(const std::string& path) {
  ResolvedPath place;
  try {
    ResolveRecordPath(path, MissingFolders::Fail, place);
  } catch (const PathFailure& failure) {
    if (failure.refusal != PathRefusal::None) {
      // Another user's link is no record of this player's, and is never
      // read: as root it could lead anywhere. The save says why.
      NotePassedOver("not reading the record " + path + " through " + failure.where);
      return std::nullopt;
    }
    if (NamesNoFile(failure.error)) return std::nullopt;
    FailRead(path, failure.error, failure.where);
  }
  if (!place.exists) return std::nullopt;
  struct stat info {};
  Descriptor file;
  const int folder = place.folder.get();
  const FileOpener open = [folder, &place](int flags) {
    return ::openat(folder, place.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  };
  switch (OpenRegularFile(open, file, info)) {
    case OpenOutcome::Opened:
      break;
    case OpenOutcome::NotRegular:
    case OpenOutcome::TooLarge:
      return std::nullopt;
    case OpenOutcome::Failed:
      if (NamesNoFile(errno)) return std::nullopt;
      FailRead(path, errno);
  }
  return ReadRecordBytes(file.get(), path);
}

void FileRecordStore::Write(const std::string& path, const GameRecord& record) {
  // Everything from here on happens in the folder the walk found, held
  // open; a name swapped for a link meanwhile is refused, never followed.
  ResolvedPath place;
  ResolveSavePlace(path, place);
  const int dir = place.folder.get();
  const SaveTarget replaced = InspectSaveTarget(dir, place.name, path);
  const RecordBytes bytes = EncodeRecord(record);
  RemoveStaleTempFiles(dir, WithOneSlash(FolderOf(path)), sweep_);
  RenameNewRecordOver(dir, place.name, bytes, replaced, path);
  // From here on the new record is the one on disk, so the save has
  // succeeded whatever follows.
  FlushFolder(dir, flushFolder_, path);
}

}  // namespace pelorin
