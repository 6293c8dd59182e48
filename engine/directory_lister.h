// SPDX-License-Identifier: MIT
#pragma once
// The file system as the start-up search sees it: folders opened below the
// folder the search started from, each listed in batches of entries in the
// order the file system gives them. A batch per call keeps the dispatch out
// of the per-entry loop.
//
// The lister answers questions about the whole system (devices, the table
// of mounts, how many folders may be read at once, how many descriptors the
// search may hold) and hands out FolderReaders, through which alone folders
// are opened, listed, described and closed, by one walk or by several
// threads at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pelorin {

enum class EntryKind : std::uint8_t {
  Unknown,  // the listing does not tell: ask Describe
  Folder,
  RegularFile,
  SymbolicLink,
  Other,  // pipe, socket, device
};

struct DirectoryEntry {
  const char* name = nullptr;  // NUL-terminated bytes, as the listing gives them
  std::size_t length = 0;      // bytes of name
  EntryKind kind = EntryKind::Unknown;
  std::uint64_t inode = 0;  // as the listing gives it; 0 where it does not
};

struct EntryBatch {
  const DirectoryEntry* entries = nullptr;
  std::size_t count = 0;
};

// What opening a folder gave.
struct OpenFolder {
  enum class Outcome : std::uint8_t {
    Opened,
    Unlistable,       // refused, gone, not a folder, a link, another volume's mount point
    OutOfDescriptors  // the process or the system has none free (or no memory): try later
  };
  Outcome outcome = Outcome::Unlistable;
  int id = -1;
  std::uint64_t device = 0;  // the device number of the folder itself, once opened
  bool opened() const { return outcome == Outcome::Opened; }
};

struct EntryMetadata {
  EntryKind kind = EntryKind::Unknown;  // never Unknown once described
  std::uint64_t size = 0;               // bytes; meaningful for regular files
  std::uint64_t device = 0;             // the entry's own (a mount point's: the mounted volume's)
  std::uint64_t inode = 0;              // with device, names the file whatever path reaches it
};

// One thread's reading of folders.
//
// Contract:
// - A reader is used by one thread at a time; readers of one lister are
//   used at once from different threads. A folder opened by one reader may
//   be listed, described, opened below or closed through any other reader
//   of the same lister, and is closed exactly once. A reader never refers
//   to its lister: it may outlive it.
// - Open opens the folder at path (links followed): the top of a search.
// - OpenBelow opens the folder at relative (one name, or names joined by
//   "/") below the open folder from, following no link on the way and never
//   entering a mount point on the way or at its end (where the system can
//   tell one before opening it); the opened folder's own device is
//   reported, and the caller still compares it. Nothing a folder's name is
//   taken by (a pipe, say) can make it wait.
// - NextBatch gives the folder's next entries, "." and ".." possibly among
//   them; an empty batch means the listing is over, whether at its end or
//   because it failed part-way. After an empty batch it stays empty. A
//   batch's entries (and their names) stay valid until this reader's next
//   NextBatch.
// - Describe reads an entry's own metadata (a link is not followed) and is
//   the only way the search learns a size or a kind the listing leaves
//   out; it never opens the entry, never mounts anything and takes what the
//   system already knows rather than asking a remote file system.
class FolderReader {
 public:
  virtual ~FolderReader() = default;
  virtual OpenFolder Open(const std::string& path) = 0;
  virtual OpenFolder OpenBelow(int from, const std::string& relative) = 0;
  virtual EntryBatch NextBatch(int folder) = 0;
  virtual std::optional<EntryMetadata> Describe(int folder, const char* name) = 0;
  virtual void Close(int folder) = 0;
};

class DirectoryLister {
 public:
  virtual ~DirectoryLister() = default;

  // The device number of the folder at path (links followed), or nothing
  // when it cannot be examined.
  virtual std::optional<std::uint64_t> DeviceOf(const std::string& path) = 0;

  // The system's table of mounts, in the format of /proc/self/mountinfo, or
  // nothing when it cannot be read.
  virtual std::optional<std::string> MountInfo() = 0;
  // path with every link resolved, as the table of mounts names folders, or
  // nothing when it cannot be resolved.
  virtual std::optional<std::string> ResolvedPath(const std::string& path) = 0;

  // How many folders the search may read at once: with more than one, a
  // pool of that many threads (at most) reads them.
  virtual int SearchWorkers() const { return 1; }
  // The most folder descriptors the search holds open at once, its
  // threads' included; the rest of the process keeps the others.
  virtual int SearchDescriptorBudget() const = 0;
  // A reader for one walk or one of the pool's threads.
  virtual std::unique_ptr<FolderReader> NewFolderReader() = 0;
};

}  // namespace pelorin
