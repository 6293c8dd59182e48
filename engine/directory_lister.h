#pragma once
// The file system as the start-up search sees it: folders opened one inside
// the other, each listed in batches of entries in the order the file system
// gives them. A batch per call keeps the dispatch out of the per-entry loop.
//
// Contract:
// - Open and OpenChild give an open folder with its device number, or
//   nothing when the folder cannot be listed (refused, gone, not a folder,
//   a symbolic link, too many open). OpenChild never follows a link.
// - NextBatch gives the folder's next entries, "." and ".." possibly among
//   them; an empty batch means the listing is over, whether at its end or
//   because it failed part-way. After an empty batch it stays empty.
// - A batch's entries (and their names) stay valid until the next NextBatch
//   or Close of the same folder, also while folders opened later are listed.
// - Describe reads an entry's own metadata (a link is not followed) and is
//   the only way the search learns a size; it never opens the entry, never
//   mounts anything and takes what the system already knows rather than
//   asking a remote file system.
// - MountInfo, ResolvedPath and DeviceOfEntry let the search tell a mount
//   point of another volume before it opens it: opening one can wait for an
//   absent server or mount a volume. DeviceOfEntry never opens the entry,
//   never mounts anything and takes what the system already knows rather
//   than asking a remote file system.
// - Folders are closed in the reverse order of their opening; an id is
//   valid from its opening to its close.
// - SearchWorkers tells how many folders the search may read at once: with
//   more than one, the search reads the folders through FolderReaders (one
//   per thread, from up to that many threads) and asks this interface for
//   the table of mounts and resolved paths; with one, or where the lister
//   gives no FolderReader, it walks through this interface alone, one
//   folder at a time, on the caller's thread.
//   SearchFirstWorkers (1 to SearchWorkers) tells how many of them read from
//   the start; the others are added only as reads are seen to wait.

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

struct OpenFolder {
  int id = -1;
  std::uint64_t device = 0;  // the device number of the folder itself
};

struct EntryMetadata {
  EntryKind kind = EntryKind::Unknown;  // never Unknown once described
  std::uint64_t size = 0;               // bytes; meaningful for regular files
  std::uint64_t device = 0;             // the entry's own (a mount point's: the mounted volume's)
  std::uint64_t inode = 0;              // with device, names the file whatever path reaches it
};

// One thread's reading of folders, for a search that reads several at once.
//
// Contract:
// - A reader is used by one thread at a time; readers of one lister are
//   used at once from different threads. A folder opened by one reader may
//   be listed, described, opened below or closed through any other reader
//   of the same lister, and is closed exactly once.
// - Open opens the folder at path (links followed); OpenChild the folder
//   called name inside the open folder parent, never following a link,
//   and "." opens parent itself again with a listing of its own. Both give
//   the opened folder's own device, or nothing when it cannot be listed
//   (refused, gone, not a folder, a symbolic link, too many open). Nothing
//   a folder's name is taken by (a pipe, say) can make them wait.
// - NextBatch, Describe and Close do what DirectoryLister's do; a batch
//   stays valid until this reader's next NextBatch, and a folder whose
//   listing gave an empty batch is not listed again.
// - DiskReads counts the blocks the calling thread has asked a disk for so
//   far: a thread put aside for another, or sleeping on a lock, adds none.
class FolderReader {
 public:
  virtual ~FolderReader() = default;
  virtual std::optional<OpenFolder> Open(const std::string& path) = 0;
  virtual std::optional<OpenFolder> OpenChild(int parent, const char* name) = 0;
  virtual EntryBatch NextBatch(int folder) = 0;
  virtual std::optional<EntryMetadata> Describe(int folder, const char* name) = 0;
  virtual void Close(int folder) = 0;
  virtual long DiskReads() = 0;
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
  // The device of the entry called name inside the open folder (a link is
  // not followed, a mount point gives the mounted volume's), or nothing
  // when it cannot be learnt.
  virtual std::optional<std::uint64_t> DeviceOfEntry(int folder, const char* name) = 0;

  // Opens the folder at path for listing.
  virtual std::optional<OpenFolder> Open(const std::string& path) = 0;
  // Opens the folder called name inside the open folder parent.
  virtual std::optional<OpenFolder> OpenChild(int parent, const char* name) = 0;
  virtual EntryBatch NextBatch(int folder) = 0;
  // The metadata of the entry called name inside folder, or nothing when it
  // is gone.
  virtual std::optional<EntryMetadata> Describe(int folder, const char* name) = 0;
  virtual void Close(int folder) = 0;

  // How many folders the search may read at once (see the contract above).
  virtual int SearchWorkers() const { return 1; }
  virtual int SearchFirstWorkers() const { return SearchWorkers(); }
  // The most folder descriptors the parallel search holds open for folders
  // whose subfolders wait to be opened; beyond it a subfolder is reached
  // again from the search's top folder, one name at a time.
  virtual int SearchDescriptorBudget() const { return 0; }
  // A reader for one of the search's threads, or null where folders can be
  // read only one at a time through this interface.
  virtual std::unique_ptr<FolderReader> NewFolderReader() { return nullptr; }
};

}  // namespace pelorin
