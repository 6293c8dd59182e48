// SPDX-License-Identifier: MIT
#include "engine/search_listing.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "engine/mount_table.h"
#include "engine/text_helpers.h"

namespace pelorin {
namespace {

constexpr std::uint64_t kMinTextBytes = 1000;
constexpr std::uint64_t kMaxTextBytes = 10000;

bool IsDotOrDotDot(const DirectoryEntry& e) {
  return e.name[0] == '.' && (e.length == 1 || (e.length == 2 && e.name[1] == '.'));
}

// The extension runs from the last "." on; "txt" holds no ".", so a name
// ending in ".txt" has exactly that extension.
bool HasTxtExtension(const DirectoryEntry& e) {
  return e.length >= 4 && std::memcmp(e.name + e.length - 4, ".txt", 4) == 0;
}

// Whether the entry's own metadata must be read before it is taken: where
// the listing does not tell its kind, where a folder may be another
// volume's mount point that the table does not name, and for the size of
// a file named like a text.
bool NeedsDescribing(EntryKind kind, bool mountsKnown, bool namedLikeText) {
  return kind == EntryKind::Unknown || (kind == EntryKind::Folder && !mountsKnown) ||
         (kind == EntryKind::RegularFile && namedLikeText);
}

}  // namespace

ForeignMounts::ForeignMounts(DirectoryLister& lister, const std::string& root,
                             std::uint64_t device) {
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

const ForeignMounts::Names* ForeignMounts::In(std::string_view folder) const {
  const auto it = byFolder_.find(folder);
  return it == byFolder_.end() ? nullptr : &it->second;
}

EntryClass ClassifyEntry(FolderReader& reader, int folder, const DirectoryEntry& entry,
                         const FolderPlace& place) {
  constexpr EntryClass kSkip{};
  if (IsDotOrDotDot(entry)) return kSkip;
  // Decided by name before the entry is opened or described, whatever it
  // mounts: either can wait for an absent server, or mount the volume of an
  // automount point.
  if (place.mountsHere && place.mountsHere->count(std::string_view(entry.name, entry.length)))
    return kSkip;
  const bool namedLikeText = HasTxtExtension(entry);
  EntryMetadata meta{entry.kind};
  if (NeedsDescribing(entry.kind, place.mountsKnown, namedLikeText)) {
    const auto found = reader.Describe(folder, entry.name);
    // A folder or file of another volume is a mount point the table of
    // mounts did not name.
    if (!found || found->device != place.device) return kSkip;
    meta = *found;
  }
  if (meta.kind == EntryKind::Folder) {
    if (place.pathBytes + entry.length + 1 > kMaxSearchPathBytes) return kSkip;
    return EntryClass{EntryClass::What::Folder, {}};
  }
  if (meta.kind != EntryKind::RegularFile || !namedLikeText || meta.size < kMinTextBytes ||
      meta.size > kMaxTextBytes || place.pathBytes + entry.length > kMaxSearchPathBytes)
    return kSkip;
  return EntryClass{EntryClass::What::Text, FileId{meta.device, meta.inode}};
}

void ReadFolder(FolderReader& reader, int folder, const FolderPlace& place, ListedFolder& listed,
                const std::atomic<bool>& stop) {
  while (!stop.load(std::memory_order_relaxed)) {
    const EntryBatch batch = reader.NextBatch(folder);
    if (batch.count == 0) return;
    for (const DirectoryEntry* e = batch.entries; e != batch.entries + batch.count; ++e) {
      const EntryClass taken = ClassifyEntry(reader, folder, *e, place);
      if (taken.what == EntryClass::What::Skip) continue;
      listed.items.push_back(ListedFolder::Item{
          taken.what == EntryClass::What::Folder, static_cast<std::uint32_t>(listed.names.size()),
          static_cast<std::uint32_t>(e->length), taken.id, e->inode});
      listed.names.append(e->name, e->length);
    }
  }
}

void AppendText(std::vector<std::string>& list, SeenFiles& seen, const std::string& folderPath,
                std::string_view name, const FileId& id) {
  if (!seen.insert(id).second) return;
  std::string& added = list.emplace_back();
  added.reserve(folderPath.size() + name.size());
  added.append(folderPath).append(name);
}

void PauseForDescriptors(int attempt) {
  const int ms = std::min(1 << std::min(attempt, 6), 50);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace pelorin
