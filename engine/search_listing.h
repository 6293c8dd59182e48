// SPDX-License-Identifier: MIT
#pragma once
// What the start-up search makes of one folder, for both of its walks (the
// one-folder walk in text_file_search.cpp and the pool in search_pool.cpp):
// which entries are question texts, which are folders to walk, which are
// neither, and the mount points of other volumes it must not touch.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/directory_lister.h"

namespace pelorin {

// A path of PATH_MAX bytes or more cannot be opened again.
constexpr std::size_t kMaxSearchPathBytes = PATH_MAX - 1;

// A file as the system knows it, whatever path reaches it: two paths to one
// file (hard links, or a bind mount of the search's own volume) give it
// once, at the first path in the walk's order.
struct FileId {
  std::uint64_t device;
  std::uint64_t inode;
  bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};
struct FileIdHash {
  std::size_t operator()(const FileId& id) const {
    return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
  }
};
using SeenFiles = std::unordered_set<FileId, FileIdHash>;

// The mount points inside one search's tree that hold another volume than
// its root, learnt once before the walk from the table of mounts: by the
// folder that holds them (relative to the root, ending in "/", empty for
// the root) and their name. Where the table cannot be read (or the root's
// own path cannot be resolved to match it), nothing is known, and each
// folder's device is asked for before it is opened instead.
class ForeignMounts {
 public:
  using Names = std::set<std::string, std::less<>>;

  ForeignMounts(DirectoryLister& lister, const std::string& root, std::uint64_t device);

  bool Known() const { return known_; }
  // Whether some mount point lies below folder (relative to the root,
  // ending in "/", empty for the root). The walks ask only for the folders
  // below one that has, so most folders cost nothing.
  bool Below(std::string_view folder) const { return above_.count(folder) != 0; }
  // The names of the mount points inside folder, or null when it holds none.
  const Names* In(std::string_view folder) const;

 private:
  bool known_ = false;
  std::map<std::string, Names, std::less<>> byFolder_;
  Names above_;  // every folder that holds a mount point, and their parents
};

// Where a listed folder stands: what its entries are compared with.
struct FolderPlace {
  std::uint64_t device;                    // the search's volume
  bool mountsKnown;                        // the table of mounts was read
  const ForeignMounts::Names* mountsHere;  // mount points among its names, or null
  std::size_t pathBytes;                   // of its path, ending in "/"
};

// One entry of a listed folder as the search takes it.
struct EntryClass {
  enum class What : std::uint8_t { Skip, Folder, Text };
  What what = What::Skip;
  FileId id{};  // of a text
};

// The search's one rule for an entry of the open folder: "." and "..",
// links, pipes, devices and mount points named by the table are skipped
// (mount points neither opened nor described); a folder is walked when its
// path can be opened again; a regular file whose name ends in ".txt", of
// 1000 to 10000 bytes, on the search's volume, is a text. The kind is
// taken from the listing where it tells, from Describe where it does not,
// and a folder's or an undescribed entry's device is asked for only where
// the table of mounts is not known.
EntryClass ClassifyEntry(FolderReader& reader, int folder, const DirectoryEntry& entry,
                         const FolderPlace& place);

// A folder's texts and subfolders in the order of its listing.
struct ListedFolder {
  struct Item {
    bool folder;  // a subfolder; otherwise a text
    std::uint32_t nameOffset;
    std::uint32_t nameLength;
    FileId id;            // of a text
    std::uint64_t inode;  // of a subfolder, as the listing gives it
  };
  std::string names;  // the items' names, one after the other
  std::vector<Item> items;
  std::string_view Name(const Item& item) const {
    return std::string_view(names).substr(item.nameOffset, item.nameLength);
  }
};

// Reads the open folder whole into listed, classifying each entry; stops
// early once stop is set.
void ReadFolder(FolderReader& reader, int folder, const FolderPlace& place, ListedFolder& listed,
                const std::atomic<bool>& stop);

// Appends folderPath + name to list unless the file was given before.
void AppendText(std::vector<std::string>& list, SeenFiles& seen, const std::string& folderPath,
                std::string_view name, const FileId& id);

// Waits a little before a folder refused for want of descriptors is
// opened again: longer with each attempt, never long enough to be seen.
void PauseForDescriptors(int attempt);

// Closes a folder on every way out, also when appending throws, unless it
// is handed on.
class FolderGuard {
 public:
  FolderGuard(FolderReader& reader, int id) : reader_(reader), id_(id) {}
  ~FolderGuard() { Close(); }
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;
  int id() const { return id_; }
  void Close() {
    if (id_ >= 0) reader_.Close(id_);
    id_ = -1;
  }
  int Release() {
    const int id = id_;
    id_ = -1;
    return id;
  }

 private:
  FolderReader& reader_;
  int id_;
};

}  // namespace pelorin
