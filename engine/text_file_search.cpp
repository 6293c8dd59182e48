#include "engine/text_file_search.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "engine/mount_table.h"
#include "engine/text_helpers.h"

namespace pelorin {
namespace {

constexpr std::uint64_t kMinTextBytes = 1000;
constexpr std::uint64_t kMaxTextBytes = 10000;
// A path of PATH_MAX bytes or more cannot be opened again by the pool.
constexpr std::size_t kMaxPathBytes = PATH_MAX - 1;

bool IsDotOrDotDot(const DirectoryEntry& e) {
  return e.name[0] == '.' && (e.length == 1 || (e.length == 2 && e.name[1] == '.'));
}

// The extension runs from the last "." on; "txt" holds no ".", so a name
// ending in ".txt" has exactly that extension.
bool HasTxtExtension(const DirectoryEntry& e) {
  return e.length >= 4 && std::memcmp(e.name + e.length - 4, ".txt", 4) == 0;
}

// Closes a folder on every way out, also when appending throws.
class FolderGuard {
 public:
  FolderGuard(DirectoryLister& lister, int id) : lister_(lister), id_(id) {}
  ~FolderGuard() { lister_.Close(id_); }
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;

 private:
  DirectoryLister& lister_;
  int id_;
};

// The mount points inside one search's tree that hold another volume than
// its root, learnt once before the walk: by the folder that holds them
// (relative to the root, ending in "/", empty for the root) and their name.
// Where the table of mounts cannot be read (or the root's own path cannot
// be resolved to match it), each folder's device is asked for on its own
// instead.
class ForeignMounts {
 public:
  using Names = std::set<std::string, std::less<>>;

  ForeignMounts(DirectoryLister& lister, const std::string& root, std::uint64_t device) {
    const auto table = lister.MountInfo();
    const auto resolved = table ? lister.ResolvedPath(root) : std::nullopt;
    if (!resolved) return;
    known_ = true;
    const std::string top = WithOneSlash(*resolved);
    for (const MountPoint& mount : ParseMountInfo(*table)) {
      // A mount anywhere at a path counts, also one mounted over by another:
      // of stacked mounts only the top one is seen, and the table's order
      // need not tell which that is.
      if (mount.device == device || mount.path.size() <= top.size() ||
          mount.path.compare(0, top.size(), top) != 0)
        continue;
      const std::string inside = mount.path.substr(top.size());
      const std::size_t cut = inside.rfind('/');
      const std::string folder = cut == std::string::npos ? "" : inside.substr(0, cut + 1);
      byFolder_[folder].insert(inside.substr(cut == std::string::npos ? 0 : cut + 1));
      for (std::size_t end = 0; end != std::string::npos; end = inside.find('/', end + 1))
        above_.insert(inside.substr(0, end == 0 ? 0 : end + 1));
    }
  }

  // Whether the table could be read and the root found in it; without
  // that nothing is known.
  bool Known() const { return known_; }
  // Whether some mount point lies below folder (relative to the root,
  // ending in "/", empty for the root). The walk asks only for the folders
  // below one that has, so most folders cost nothing.
  bool Below(std::string_view folder) const { return above_.count(folder) != 0; }
  // The names of the mount points inside folder, or null when it holds none.
  const Names* In(std::string_view folder) const {
    const auto it = byFolder_.find(folder);
    return it == byFolder_.end() ? nullptr : &it->second;
  }

 private:
  bool known_ = false;
  std::map<std::string, Names, std::less<>> byFolder_;
  Names above_;  // every folder that holds a mount point, and their parents
};

class Walk {
 public:
  Walk(DirectoryLister& lister, std::vector<std::string>& list, EventPump& pump,
       std::string& path, std::uint64_t device, const ForeignMounts& mounts)
      : lister_(lister),
        list_(list),
        pump_(pump),
        path_(path),
        rootLength_(path.size()),
        device_(device),
        mounts_(mounts) {}

  // Lists the open folder whose path is path_; false once the search must
  // end. mountsBelow: whether the table of mounts names a folder below it.
  bool List(int folder, bool mountsBelow) {
    const ForeignMounts::Names* mountsHere =
        mountsBelow ? mounts_.In(std::string_view(path_).substr(rootLength_)) : nullptr;
    for (;;) {
      const EntryBatch batch = lister_.NextBatch(folder);
      if (batch.count == 0) return true;
      for (const DirectoryEntry* e = batch.entries; e != batch.entries + batch.count; ++e) {
        EntryMetadata meta{e->kind, 0};
        bool described = false;
        if (meta.kind == EntryKind::Folder || meta.kind == EntryKind::Unknown) {
          if (IsDotOrDotDot(*e)) continue;
          // Decided before the entry is opened or described: either can wait
          // for an absent server, or mount the volume of an automount point.
          if (mountsHere && mountsHere->count(std::string_view(e->name, e->length))) continue;
          if (!mounts_.Known() && lister_.DeviceOfEntry(folder, e->name) != device_) continue;
        }
        if (meta.kind == EntryKind::Unknown) {
          const auto found = lister_.Describe(folder, e->name);
          if (!found) continue;
          meta = *found;
          described = true;
        }
        if (meta.kind == EntryKind::Folder) {
          if (!Enter(folder, *e, mountsBelow)) return false;
          continue;
        }
        if (meta.kind != EntryKind::RegularFile || !HasTxtExtension(*e)) continue;
        if (!described) {
          const auto found = lister_.Describe(folder, e->name);
          if (!found) continue;
          meta = *found;
        }
        if (meta.kind != EntryKind::RegularFile) continue;
        if (meta.size < kMinTextBytes || meta.size > kMaxTextBytes) continue;
        if (path_.size() + e->length > kMaxPathBytes) continue;
        std::string& added = list_.emplace_back();
        added.reserve(path_.size() + e->length);
        added.append(path_).append(e->name, e->length);
      }
    }
  }

 private:
  bool Enter(int parent, const DirectoryEntry& e, bool mountsBelowParent) {
    const std::size_t parentLength = path_.size();
    path_.append(e.name, e.length).push_back('/');
    const bool go = Search(parent, e.name,
                           mountsBelowParent && mounts_.Below(std::string_view(path_).substr(rootLength_)));
    path_.resize(parentLength);
    return go;
  }

  bool Search(int parent, const char* name, bool mountsBelow) {
    pump_.ProcessPendingEvents();
    if (pump_.CloseAllowed()) return false;
    if (path_.size() > kMaxPathBytes) return true;
    const auto child = lister_.OpenChild(parent, name);
    if (!child) return true;
    FolderGuard guard(lister_, child->id);
    // A volume the table of mounts does not name (a btrfs subvolume, a mount
    // made since the search began) still ends the walk here.
    if (child->device != device_) return true;
    return List(child->id, mountsBelow);
  }

  DirectoryLister& lister_;
  std::vector<std::string>& list_;
  EventPump& pump_;
  std::string& path_;
  const std::size_t rootLength_;
  const std::uint64_t device_;
  const ForeignMounts& mounts_;
};

}  // namespace

std::string SearchRootOf(DirectoryLister& lister, const std::string& appDir) {
  std::string root = WithOneSlash(appDir);
  const auto device = lister.DeviceOf(root);
  if (!device) return appDir;
  // The program folder's path has its links resolved, so the parent is the
  // path without its last name.
  while (root.size() > 1) {
    const std::size_t cut = root.find_last_of('/', root.size() - 2);
    if (cut == std::string::npos) break;
    std::string parent = root.substr(0, cut + 1);
    if (lister.DeviceOf(parent) != device) break;
    root = std::move(parent);
  }
  return root;
}

std::vector<std::string> SearchRootsOf(DirectoryLister& lister, const std::string& appDir,
                                       const std::string& home) {
  std::vector<std::string> roots{SearchRootOf(lister, appDir)};
  if (home.empty()) return roots;
  const std::string homeFolder = WithOneSlash(home);
  const auto homeDevice = lister.DeviceOf(homeFolder);
  if (!homeDevice || lister.DeviceOf(WithOneSlash(appDir)) == homeDevice) return roots;
  // Only the player's own home: where all homes are one network share, the
  // others are not this player's texts, and walking them at every start
  // would cost a walk of the whole share. Where the two devices are known to
  // differ, neither walk enters the other's volume, so no text is found
  // twice.
  roots.push_back(homeFolder);
  return roots;
}

void FindQuestionTexts(DirectoryLister& lister, const std::string& folder,
                     std::vector<std::string>& list, EventPump& pump) {
  pump.ProcessPendingEvents();
  if (pump.CloseAllowed()) return;
  std::string path = WithOneSlash(folder);
  if (path.size() > kMaxPathBytes) return;
  const auto root = lister.Open(path);
  if (!root) return;
  FolderGuard guard(lister, root->id);
  const ForeignMounts mounts(lister, path, root->device);
  path.reserve(PATH_MAX);
  Walk(lister, list, pump, path, root->device, mounts).List(root->id, mounts.Below(""));
}

}  // namespace pelorin
