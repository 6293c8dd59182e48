#include "engine/text_file_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>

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

// Whether a described file found at a path of pathBytes is a question text
// of the searched volume. A file of another volume is a mount point the table
// of mounts did not name.
bool IsQuestionText(const EntryMetadata& meta, std::uint64_t device, std::size_t pathBytes) {
  return meta.kind == EntryKind::RegularFile && meta.device == device &&
         meta.size >= kMinTextBytes && meta.size <= kMaxTextBytes && pathBytes <= kMaxPathBytes;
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
  Walk(DirectoryLister& lister, std::vector<std::string>& list, EventPump& pump, std::string& path,
       std::uint64_t device, const ForeignMounts& mounts)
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
        if (IsDotOrDotDot(*e)) continue;
        // Decided by name before the entry is opened or described, whatever
        // it mounts: either can wait for an absent server, or mount the
        // volume of an automount point.
        if (mountsHere && mountsHere->count(std::string_view(e->name, e->length))) continue;
        EntryMetadata meta{e->kind};
        bool described = false;
        if (meta.kind == EntryKind::Folder || meta.kind == EntryKind::Unknown) {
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
        if (!IsQuestionText(meta, device_, path_.size() + e->length)) continue;
        if (!seen_.insert(FileId{meta.device, meta.inode}).second) continue;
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
    const bool go =
        Search(parent, e.name,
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
  SeenFiles seen_;
};

// --- Many folders at once ---
//
// Workers take folders from stacks of folders, open each relative to its
// parent, read it whole and keep what it holds in the folder's own node:
// its texts and subfolders in the listing's order. The list is joined from
// the nodes once the walk is over, in the order the one-folder walk gives,
// so the pool sees no difference. Taking the folder pushed last keeps the
// walk near depth first, which bounds the folders waiting.

// How long the caller's thread waits on the workers between two calls of the
// pump: shorter than any cadence a window keeps, so that the pump, which
// decides for itself when to poll, is asked whenever it would.
constexpr auto kPumpInterval = std::chrono::milliseconds(5);
// Only a folder read slower than this is asked whether the thread read from
// the disk meanwhile: asking is a system call, and a read that waits on a
// disk takes longer than this.
constexpr auto kLongRead = std::chrono::microseconds(50);
// The pool grows where the reads that waited on the disk took more than a
// quarter of the workers' time.
constexpr std::int64_t kBusyShare = 4;

// A folder a reader opened, closed on every way out unless handed on.
class OwnedFolder {
 public:
  OwnedFolder(FolderReader& reader, std::optional<OpenFolder> folder)
      : reader_(reader), folder_(folder) {}
  ~OwnedFolder() {
    if (folder_) reader_.Close(folder_->id);
  }
  OwnedFolder(const OwnedFolder&) = delete;
  OwnedFolder& operator=(const OwnedFolder&) = delete;
  const std::optional<OpenFolder>& get() const { return folder_; }
  void Release() { folder_.reset(); }

 private:
  FolderReader& reader_;
  std::optional<OpenFolder> folder_;
};

struct Node;

// One result of a folder: a text, or a subfolder whose results stand here.
struct Item {
  Node* folder;  // null for a text
  std::uint32_t nameOffset;
  std::uint32_t nameLength;
  FileId id;
};

struct Node {
  Node* parent = nullptr;
  std::string name;            // empty for the top folder
  std::size_t pathLength = 0;  // of the folder's path, ending in "/"
  bool mountsBelow = false;
  bool viaParent = false;   // opened through the parent's open folder
  std::uint64_t inode = 0;  // as the parent's listing gives it
  // Open while subfolders wait to be opened through it; closed by the
  // subfolder whose opening brings waiting to 0.
  int open = -1;
  std::atomic<int> waiting{0};
  std::string names;  // the texts' names, one after the other
  std::vector<Item> items;
  std::vector<std::unique_ptr<Node>> subfolders;
};

// The folder's path below the top folder, ending in "/"; empty for the top.
std::string RelativePath(const Node& node) {
  std::vector<const Node*> chain;
  for (const Node* n = &node; n->parent; n = n->parent) chain.push_back(n);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path.append((*it)->name).push_back('/');
  return path;
}

class ParallelWalk {
 public:
  ParallelWalk(DirectoryLister& lister, int top, std::uint64_t device, const ForeignMounts& mounts,
               int budget, int most)
      : lister_(lister),
        top_(top),
        device_(device),
        mounts_(mounts),
        budget_(budget),
        most_(most) {}

  // Walks the tree below the top folder into root with first workers, more
  // as reads wait; false when not one worker could be started, and nothing
  // was walked.
  bool Run(Node& root, int first, EventPump& pump) {
    shared_.push_back(&root);
    std::vector<std::thread> threads;
    // Stops and joins the workers on every way out.
    struct Joiner {
      ParallelWalk& walk;
      std::vector<std::thread>& threads;
      ~Joiner() {
        walk.Stop();
        for (auto& t : threads) t.join();
      }
    } joiner{*this, threads};
    AddWorkers(first, threads);
    if (threads.empty()) return false;  // the caller walks on its own thread
    auto since = std::chrono::steady_clock::now();
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (done_.wait_for(lock, kPumpInterval, [this] { return finished_ || stop_; })) break;
      }
      // While a worker waits on the disk, a core may stand idle: where the
      // workers spent a good part of their time so, one more for each read
      // that waited. A few reads from the disk in a warm walk add none.
      const auto now = std::chrono::steady_clock::now();
      const std::int64_t waitedFor = waitedFor_.exchange(0, std::memory_order_relaxed);
      const int waited = waited_.exchange(0, std::memory_order_relaxed);
      const auto span = std::chrono::duration_cast<std::chrono::nanoseconds>(now - since).count();
      if (waited > 0 && waitedFor * kBusyShare > span * Started()) AddWorkers(waited, threads);
      since = now;
      pump.ProcessPendingEvents();
      if (pump.CloseAllowed()) break;
    }
    return true;
  }

  // What a worker failed with, to be raised on the caller's thread.
  std::exception_ptr Failure() const { return failure_; }

 private:
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    work_.notify_all();
  }

  int Started() {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }

  // Starts up to count more workers, within the cap.
  void AddWorkers(int count, std::vector<std::thread>& threads) {
    for (; count > 0; --count) {
      std::unique_ptr<FolderReader> reader = lister_.NewFolderReader();
      if (!reader) return;
      {
        // Counted before it runs, so that no worker finds all the others idle
        // while one it cannot see still holds folders.
        std::lock_guard<std::mutex> lock(mutex_);
        if (started_ >= most_ || finished_ || stop_) return;
        ++started_;
        full_.store(started_ >= most_, std::memory_order_relaxed);
      }
      try {
        threads.emplace_back([this, own = std::move(reader)] { Work(*own); });
      } catch (const std::system_error&) {
        // As many as the system lets run: the pool stays at that.
        std::lock_guard<std::mutex> lock(mutex_);
        --started_;
        most_ = started_;
        full_.store(true, std::memory_order_relaxed);
        if (started_ > 0 && idle_ == started_ && shared_.empty()) Finish();
        return;
      }
    }
  }

  // Under mutex_: every worker idle and no folder waiting.
  void Finish() {
    finished_ = true;
    work_.notify_all();
    done_.notify_all();
  }

  // Moves a folder from the shared stack to mine, waiting while there is
  // none; false once the walk is over or must stop.
  bool Take(std::vector<Node*>& mine) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stop_ || finished_) return false;
      if (!shared_.empty()) {
        mine.push_back(shared_.back());
        shared_.pop_back();
        break;
      }
      hungry_.store(++idle_, std::memory_order_relaxed);
      if (idle_ == started_) {
        Finish();
        return false;
      }
      work_.wait(lock);
      hungry_.store(--idle_, std::memory_order_relaxed);
    }
    return true;
  }

  // Hands the older half of mine, the folders nearest the top and so the
  // largest subtrees, to the idle workers.
  void Share(std::vector<Node*>& mine) {
    const auto half = static_cast<std::ptrdiff_t>(mine.size() / 2);
    std::lock_guard<std::mutex> lock(mutex_);
    shared_.insert(shared_.end(), mine.begin(), mine.begin() + half);
    mine.erase(mine.begin(), mine.begin() + half);
    if (half >= idle_) {
      work_.notify_all();
    } else {
      for (std::ptrdiff_t i = 0; i < half; ++i) work_.notify_one();
    }
  }

  // Each worker walks its own folders depth first and takes from the shared
  // stack only when it has none left: warm, the workers rarely meet at the
  // lock. A folder whose reading took long while the thread asked the disk
  // for blocks waited on the disk, and the pool may grow; a thread put aside
  // for another, or kept waiting on a lock, is not counted.
  void Work(FolderReader& reader) {
    std::vector<Node*> mine;  // the folder listed next last
    try {
      long diskReads = reader.DiskReads();
      while (!stop_.load(std::memory_order_relaxed)) {
        if (mine.empty() && !Take(mine)) return;
        Node& node = *mine.back();
        mine.pop_back();
        // Once the pool has all the workers it may have, no read is timed:
        // asking what the thread read from the disk is a system call.
        if (full_.load(std::memory_order_relaxed)) {
          List(reader, node);
        } else {
          const auto start = std::chrono::steady_clock::now();
          List(reader, node);
          NoteRead(reader, std::chrono::steady_clock::now() - start, diskReads);
        }
        if (node.subfolders.empty()) continue;
        // The subfolders in the order of their inodes, the lowest taken
        // first: on a cold start the disk then reads the inode tables in one
        // sweep rather than back and forth.
        const std::size_t from = mine.size();
        for (auto& child : node.subfolders) mine.push_back(child.get());
        std::sort(mine.begin() + static_cast<std::ptrdiff_t>(from), mine.end(),
                  [](const Node* a, const Node* b) { return a->inode > b->inode; });
        if (mine.size() > 1 && hungry_.load(std::memory_order_relaxed) > 0) Share(mine);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      stop_ = true;
      work_.notify_all();
      done_.notify_all();
    }
  }

  // Counts a folder read that took long while the thread read blocks from
  // the disk as one that waited on the disk. diskReads: the thread's count
  // of blocks read when it last asked.
  void NoteRead(FolderReader& reader, std::chrono::steady_clock::duration took, long& diskReads) {
    if (took <= kLongRead) return;
    const long now = reader.DiskReads();
    if (now != diskReads) {
      waited_.fetch_add(1, std::memory_order_relaxed);
      waitedFor_.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count(),
                           std::memory_order_relaxed);
    }
    diskReads = now;
  }

  std::optional<OpenFolder> Open(FolderReader& reader, const Node& node) {
    if (!node.parent) return reader.OpenChild(top_, ".");
    if (node.viaParent) {
      Node& parent = *node.parent;
      auto folder = reader.OpenChild(parent.open, node.name.c_str());
      if (parent.waiting.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        reader.Close(parent.open);
        held_.fetch_sub(1, std::memory_order_relaxed);
      }
      return folder;
    }
    // The parent was not kept open: down from the top folder one name at a
    // time, so that no link is followed on the way either.
    std::vector<const Node*> chain;
    for (const Node* n = &node; n->parent; n = n->parent) chain.push_back(n);
    int at = top_;
    std::optional<OpenFolder> next;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      next = reader.OpenChild(at, (*it)->name.c_str());
      if (at != top_) reader.Close(at);
      if (!next) return std::nullopt;
      at = next->id;
      if (*it != &node && next->device != device_) {
        reader.Close(at);
        return std::nullopt;
      }
    }
    return next;
  }

  // A folder being listed: where its entries go and which of its names
  // mount other volumes.
  struct Listing {
    FolderReader& reader;
    int id;
    Node& node;
    std::string relative;  // the folder's path below the top, where mounts lie below
    const ForeignMounts::Names* mountsHere;
  };

  // One entry of a listed folder: a subfolder to walk, a text to keep, or
  // nothing.
  void Take(Listing& listing, const DirectoryEntry& e) {
    if (IsDotOrDotDot(e)) return;
    // Decided by name before the entry is opened or described, whatever
    // it mounts: either can wait for an absent server, or mount the
    // volume of an automount point.
    if (listing.mountsHere && listing.mountsHere->count(std::string_view(e.name, e.length))) return;
    EntryMetadata meta{e.kind};
    if (meta.kind != EntryKind::Folder && meta.kind != EntryKind::RegularFile &&
        meta.kind != EntryKind::Unknown)
      return;
    bool described = false;
    if (meta.kind == EntryKind::Unknown || (meta.kind == EntryKind::Folder && !mounts_.Known())) {
      const auto found = listing.reader.Describe(listing.id, e.name);
      if (!found) return;
      meta = *found;
      described = true;
      if (meta.device != device_) return;
    }
    if (meta.kind == EntryKind::Folder) {
      AddSubfolder(listing, e);
      return;
    }
    if (meta.kind != EntryKind::RegularFile || !HasTxtExtension(e)) return;
    if (!described) {
      const auto found = listing.reader.Describe(listing.id, e.name);
      if (!found) return;
      meta = *found;
    }
    AddText(listing.node, e, meta);
  }

  void AddSubfolder(const Listing& listing, const DirectoryEntry& e) {
    Node& node = listing.node;
    if (node.pathLength + e.length + 1 > kMaxPathBytes) return;
    auto child = std::make_unique<Node>();
    child->parent = &node;
    child->name.assign(e.name, e.length);
    child->inode = e.inode;
    child->pathLength = node.pathLength + e.length + 1;
    child->mountsBelow = node.mountsBelow && mounts_.Below(listing.relative + child->name + "/");
    node.items.push_back(Item{child.get(), 0, 0, {}});
    node.subfolders.push_back(std::move(child));
  }

  void AddText(Node& node, const DirectoryEntry& e, const EntryMetadata& meta) {
    if (!IsQuestionText(meta, device_, node.pathLength + e.length)) return;
    node.items.push_back(Item{nullptr, static_cast<std::uint32_t>(node.names.size()),
                              static_cast<std::uint32_t>(e.length), FileId{device_, meta.inode}});
    node.names.append(e.name, e.length);
  }

  void List(FolderReader& reader, Node& node) {
    OwnedFolder folder(reader, Open(reader, node));
    // A volume the table of mounts does not name (a btrfs subvolume, a mount
    // made since the search began) still ends the walk here.
    if (!folder.get() || folder.get()->device != device_) return;
    const int id = folder.get()->id;
    Listing listing{reader, id, node, {}, nullptr};
    if (node.mountsBelow) {
      listing.relative = RelativePath(node);
      listing.mountsHere = mounts_.In(listing.relative);
    }
    while (!stop_.load(std::memory_order_relaxed)) {
      const EntryBatch batch = reader.NextBatch(id);
      if (batch.count == 0) break;
      for (const DirectoryEntry* e = batch.entries; e != batch.entries + batch.count; ++e)
        Take(listing, *e);
    }
    if (node.subfolders.empty()) return;
    // Kept open for the subfolders while the budget allows; past it they
    // are reached again from the top folder.
    if (held_.fetch_add(1, std::memory_order_relaxed) < budget_) {
      node.waiting.store(static_cast<int>(node.subfolders.size()), std::memory_order_relaxed);
      node.open = id;
      folder.Release();
      for (auto& child : node.subfolders) child->viaParent = true;
    } else {
      held_.fetch_sub(1, std::memory_order_relaxed);
    }
  }

  DirectoryLister& lister_;
  const int top_;
  const std::uint64_t device_;
  const ForeignMounts& mounts_;
  const int budget_;
  std::atomic<int> held_{0};  // folders kept open for subfolders

  std::mutex mutex_;
  std::condition_variable work_;  // a folder was shared, or the walk ends
  std::condition_variable done_;  // the walk ended
  std::vector<Node*> shared_;     // folders for whichever worker runs out
  int most_;                      // workers at most
  int started_ = 0;               // workers started
  int idle_ = 0;                  // workers waiting for a folder
  bool finished_ = false;
  std::atomic<bool> stop_{false};  // written under mutex_, also read without it
  std::atomic<int> hungry_{0};     // idle_, read without mutex_
  std::atomic<bool> full_{false};  // started_ has reached most_
  std::atomic<int> waited_{0};     // reads that waited on the disk since the caller last looked
  std::atomic<std::int64_t> waitedFor_{0};  // and how long they took, in nanoseconds
  std::exception_ptr failure_;
};

// Closes the folders still kept open for subfolders that were never opened,
// where a close or a failure ended the walk early.
class KeptFolders {
 public:
  KeptFolders(Node& root, FolderReader& reader) : root_(root), reader_(reader) {}
  ~KeptFolders() {
    std::vector<Node*> stack{&root_};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      if (n->open >= 0 && n->waiting.load(std::memory_order_relaxed) > 0) reader_.Close(n->open);
      for (auto& child : n->subfolders) stack.push_back(child.get());
    }
  }
  KeptFolders(const KeptFolders&) = delete;
  KeptFolders& operator=(const KeptFolders&) = delete;

 private:
  Node& root_;
  FolderReader& reader_;
};

// Appends the texts of the walked tree in the walk's order; path is the top
// folder's, ending in "/".
void Join(const Node& root, std::string& path, std::vector<std::string>& list) {
  SeenFiles seen;
  struct Frame {
    const Node* node;
    std::size_t next;
  };
  std::vector<Frame> stack{{&root, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const Node& node = *top.node;
    if (top.next == node.items.size()) {
      if (node.parent) path.resize(path.size() - node.name.size() - 1);
      stack.pop_back();
      continue;
    }
    const Item& item = node.items[top.next++];
    if (item.folder) {
      path.append(item.folder->name).push_back('/');
      stack.push_back({item.folder, 0});
      continue;
    }
    if (!seen.insert(item.id).second) continue;
    std::string& added = list.emplace_back();
    added.reserve(path.size() + item.nameLength);
    added.append(path).append(node.names, item.nameOffset, item.nameLength);
  }
}

// The walk with the lister's pool; false when no worker could start.
bool FindInParallel(DirectoryLister& lister, std::string& path, std::vector<std::string>& list,
                    EventPump& pump) {
  const std::unique_ptr<FolderReader> reader = lister.NewFolderReader();
  if (!reader) return false;
  const OwnedFolder top(*reader, reader->Open(path));
  if (!top.get()) return true;
  const std::uint64_t device = top.get()->device;
  const ForeignMounts mounts(lister, path, device);
  Node root;
  root.pathLength = path.size();
  root.mountsBelow = mounts.Below("");
  {
    const KeptFolders kept(root, *reader);
    ParallelWalk walk(lister, top.get()->id, device, mounts, lister.SearchDescriptorBudget(),
                      lister.SearchWorkers());
    if (!walk.Run(root, std::clamp(lister.SearchFirstWorkers(), 1, lister.SearchWorkers()), pump))
      return false;
    if (walk.Failure()) std::rethrow_exception(walk.Failure());
  }
  Join(root, path, list);
  return true;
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
  if (path.size() > kMaxPathBytes) return;
  if (lister.SearchWorkers() > 1 && FindInParallel(lister, path, list, pump)) return;
  const auto root = lister.Open(path);
  if (!root) return;
  FolderGuard guard(lister, root->id);
  const ForeignMounts mounts(lister, path, root->device);
  path.reserve(PATH_MAX);
  Walk(lister, list, pump, path, root->device, mounts).List(root->id, mounts.Below(""));
}

}  // namespace pelorin
