// SPDX-License-Identifier: MIT
#include "engine/text_file_search.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/search_listing.h"
#include "engine/search_pool.h"
#include "engine/text_helpers.h"

namespace pelorin {
namespace {

// The one-folder walk: one folder at a time on the caller's thread, the
// reference the pool's result is held to. Each folder is read whole before
// its subfolders are walked, and stays open for them only while the budget
// allows; past it they are opened below the nearest ancestor kept open, so
// that no depth of tree runs out of descriptors.
class Walk {
 public:
  // top: the open top folder, whose path is path.
  Walk(FolderReader& reader, std::vector<std::string>& list, EventPump& pump, std::string& path,
       OpenFolder top, const ForeignMounts& mounts, int keep)
      : reader_(reader),
        list_(list),
        pump_(pump),
        path_(path),
        rootLength_(path.size()),
        device_(top.device),
        mounts_(mounts),
        keep_(keep),
        anchors_{Anchor{top.id, path.size()}} {}
  ~Walk() { ReleaseAnchors(); }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // Walks the open folder whose path is path_ (the top folder's unless
  // called from Enter); false once the search must end.
  bool WalkFolder(int folder, bool mountsBelow) {
    const std::string_view relative = std::string_view(path_).substr(rootLength_);
    const FolderPlace place{device_, mounts_.Known(), mountsBelow ? mounts_.In(relative) : nullptr,
                            path_.size()};
    // The top stays open all along; any other is closed on every way out
    // unless kept.
    FolderGuard guard(reader_, folder == anchors_.front().id ? -1 : folder);
    ListedFolder listed;
    ReadFolder(reader_, folder, place, listed, kNeverStop);
    const std::size_t kept = KeepOrClose(guard);
    bool go = true;
    for (const ListedFolder::Item& item : listed.items) {
      if (!item.folder) {
        AppendText(list_, seen_, path_, listed.Name(item), item.id);
        continue;
      }
      const std::size_t parentLength = path_.size();
      path_.append(listed.Name(item)).push_back('/');
      go = Enter(mountsBelow && mounts_.Below(std::string_view(path_).substr(rootLength_)));
      path_.resize(parentLength);
      if (!go) break;
    }
    // Still kept unless a want of descriptors closed it meanwhile.
    if (kept != 0 && anchors_.size() == kept) {
      reader_.Close(anchors_.back().id);
      anchors_.pop_back();
    }
    return go;
  }

 private:
  // An open folder that subfolders are opened below.
  struct Anchor {
    int id;
    std::size_t pathBytes;  // of its path, ending in "/"
  };
  static inline const std::atomic<bool> kNeverStop{false};

  // Keeps the folder just read open for its subfolders where the budget
  // allows, and closes it where not; the count of anchors with it kept, or
  // 0 (also for the top, which guards nothing).
  std::size_t KeepOrClose(FolderGuard& folder) {
    if (folder.id() < 0) return 0;
    if (static_cast<int>(anchors_.size()) - 1 >= keep_) {
      folder.Close();
      return 0;
    }
    anchors_.push_back(Anchor{folder.Release(), path_.size()});
    return anchors_.size();
  }

  // Closes every folder kept open but the top.
  void ReleaseAnchors() {
    while (anchors_.size() > 1) {
      reader_.Close(anchors_.back().id);
      anchors_.pop_back();
    }
  }

  // Opens and walks the folder whose path is path_, below the nearest
  // folder kept open.
  bool Enter(bool mountsBelow) {
    pump_.ProcessPendingEvents();
    if (pump_.CloseAllowed()) return false;
    for (int attempt = 0;; ++attempt) {
      const Anchor& from = anchors_.back();
      const OpenFolder child = reader_.OpenBelow(
          from.id, path_.substr(from.pathBytes, path_.size() - from.pathBytes - 1));
      if (child.opened()) {
        // A volume the table of mounts does not name (a btrfs subvolume, a
        // mount made since the search began) still ends the walk here.
        if (child.device != device_) {
          reader_.Close(child.id);
          return true;
        }
        return WalkFolder(child.id, mountsBelow);
      }
      if (child.outcome == OpenFolder::Outcome::Unlistable) return true;
      // None free now: keep no folder open but the top from here on, and
      // try again once some may be, still handling the window's events.
      ReleaseAnchors();
      keep_ = 0;
      PauseForDescriptors(attempt);
      pump_.ProcessPendingEvents();
      if (pump_.CloseAllowed()) return false;
    }
  }

  FolderReader& reader_;
  std::vector<std::string>& list_;
  EventPump& pump_;
  std::string& path_;
  const std::size_t rootLength_;
  const std::uint64_t device_;
  const ForeignMounts& mounts_;
  int keep_;                     // folders that may be kept open for their subfolders
  std::vector<Anchor> anchors_;  // the top, then the folders kept open, outermost first
  SeenFiles seen_;
};

// The top folder, opened again while descriptors are wanting; nothing when
// it cannot be listed or a close was allowed meanwhile.
OpenFolder OpenTop(FolderReader& reader, const std::string& path, EventPump& pump) {
  for (int attempt = 0;; ++attempt) {
    const OpenFolder top = reader.Open(path);
    if (top.outcome != OpenFolder::Outcome::OutOfDescriptors) return top;
    PauseForDescriptors(attempt);
    pump.ProcessPendingEvents();
    if (pump.CloseAllowed()) return OpenFolder{};
  }
}

void WalkOneFolderAtATime(DirectoryLister& lister, std::string& path,
                          std::vector<std::string>& list, EventPump& pump) {
  const std::unique_ptr<FolderReader> reader = lister.NewFolderReader();
  const OpenFolder top = OpenTop(*reader, path, pump);
  if (!top.opened()) return;
  FolderGuard guard(*reader, top.id);
  const ForeignMounts mounts(lister, path, top.device);
  // The top, the folder being read and one on the way to it stay open
  // besides those kept for their subfolders.
  const int keep = lister.SearchDescriptorBudget() - 3;
  path.reserve(kMaxSearchPathBytes + 1);
  Walk(*reader, list, pump, path, top, mounts, keep).WalkFolder(top.id, mounts.Below(""));
}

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
  if (path.size() > kMaxSearchPathBytes) return;
  if (lister.SearchWorkers() > 1 &&
      SearchWithPool(lister, path, list, pump) != PoolOutcome::FellShort)
    return;
  WalkOneFolderAtATime(lister, path, list, pump);
}

}  // namespace pelorin
