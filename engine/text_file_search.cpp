#include "engine/text_file_search.h"

#include <climits>
#include <cstdint>
#include <cstring>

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

class Walk {
 public:
  Walk(DirectoryLister& lister, std::vector<std::string>& list, EventPump& pump,
       std::string& path, std::uint64_t device)
      : lister_(lister), list_(list), pump_(pump), path_(path), device_(device) {}

  // Lists the open folder whose path is path_; false once the search must end.
  bool List(int folder) {
    for (;;) {
      const EntryBatch batch = lister_.NextBatch(folder);
      if (batch.count == 0) return true;
      for (const DirectoryEntry* e = batch.entries; e != batch.entries + batch.count; ++e) {
        EntryMetadata meta{e->kind, 0};
        bool described = false;
        if (meta.kind == EntryKind::Unknown) {
          if (IsDotOrDotDot(*e)) continue;
          const auto found = lister_.Describe(folder, e->name);
          if (!found) continue;
          meta = *found;
          described = true;
        }
        if (meta.kind == EntryKind::Folder) {
          if (IsDotOrDotDot(*e)) continue;
          if (!Enter(folder, *e)) return false;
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
  bool Enter(int parent, const DirectoryEntry& e) {
    const std::size_t parentLength = path_.size();
    path_.append(e.name, e.length).push_back('/');
    const bool go = Search(parent, e.name);
    path_.resize(parentLength);
    return go;
  }

  bool Search(int parent, const char* name) {
    pump_.ProcessPendingEvents();
    if (pump_.CloseAllowed()) return false;
    if (path_.size() > kMaxPathBytes) return true;
    const auto child = lister_.OpenChild(parent, name);
    if (!child) return true;
    FolderGuard guard(lister_, child->id);
    if (child->device != device_) return true;
    return List(child->id);
  }

  DirectoryLister& lister_;
  std::vector<std::string>& list_;
  EventPump& pump_;
  std::string& path_;
  const std::uint64_t device_;
};

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

std::string SearchRootOf(DirectoryLister& lister, const std::string& appDir) {
  std::string root = WithSlash(appDir);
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
  const auto homeDevice = lister.DeviceOf(WithSlash(home));
  if (!homeDevice || lister.DeviceOf(WithSlash(appDir)) == homeDevice) return roots;
  // Where the two devices are known to differ, neither walk enters the
  // other's volume, so no text is found twice.
  roots.push_back(SearchRootOf(lister, home));
  return roots;
}

void SearchTextFiles(DirectoryLister& lister, const std::string& folder,
                     std::vector<std::string>& list, EventPump& pump) {
  pump.ProcessPendingEvents();
  if (pump.CloseAllowed()) return;
  std::string path = WithSlash(folder);
  if (path.size() > kMaxPathBytes) return;
  const auto root = lister.Open(path);
  if (!root) return;
  FolderGuard guard(lister, root->id);
  path.reserve(PATH_MAX);
  Walk(lister, list, pump, path, root->device).List(root->id);
}

}  // namespace pelorin
