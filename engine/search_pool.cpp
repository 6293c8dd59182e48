// SPDX-License-Identifier: MIT
#include "engine/search_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "engine/search_listing.h"

namespace pelorin {
namespace {

// How long the caller's thread waits on the workers between two calls of the
// pump: shorter than any cadence a window keeps, so that the pump, which
// decides for itself when to poll, is asked whenever it would.
constexpr auto kPumpInterval = std::chrono::milliseconds(5);
// After a close, how long the workers have to leave before those still
// blocked in the kernel are left behind.
constexpr auto kGraceAfterClose = std::chrono::milliseconds(200);

struct Node {
  Node* parent = nullptr;
  std::string name;           // empty for the top folder
  std::size_t pathBytes = 0;  // of the folder's path, ending in "/"
  bool mountsBelow = false;
  bool viaParent = false;   // to be opened through the parent's open folder
  std::uint64_t inode = 0;  // as the parent's listing gives it
  // Open while subfolders wait to be opened through it; closed by the
  // subfolder whose opening brings waiting to 0.
  int open = -1;
  std::atomic<int> waiting{0};
  ListedFolder listed;
  std::vector<std::unique_ptr<Node>> subfolders;  // in the order of listed's folder items
};

// The folder's path below the top folder, ending in "/"; empty for the top.
std::string RelativePath(const Node& node) {
  std::vector<const Node*> chain;
  for (const Node* n = &node; n->parent; n = n->parent) chain.push_back(n);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path.append((*it)->name).push_back('/');
  return path;
}

// What the workers and the caller's thread share. Whoever leaves last frees
// it, so that a worker left behind in the kernel never touches freed memory
// and never uses a descriptor number closed and given to another file.
struct PoolState {
  PoolState(DirectoryLister& lister, const std::string& path, int keep)
      : closer(lister.NewFolderReader()),
        topFolder(closer->Open(path)),
        top(topFolder.id),
        device(topFolder.device),
        mounts(lister, path, topFolder.device),
        keep(keep) {}
  ~PoolState() {
    std::vector<Node*> stack{&root};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      if (n->open >= 0 && n->open != top && n->waiting.load() > 0) closer->Close(n->open);
      for (auto& child : n->subfolders) stack.push_back(child.get());
    }
    if (topFolder.opened()) closer->Close(top);
  }
  PoolState(const PoolState&) = delete;
  PoolState& operator=(const PoolState&) = delete;

  const std::unique_ptr<FolderReader> closer;  // closes what the walk left open
  const OpenFolder topFolder;
  const int top;
  const std::uint64_t device;
  const ForeignMounts mounts;
  std::atomic<int> keep;     // folders that may be kept open for their subfolders
  std::atomic<int> held{0};  // folders kept open for their subfolders
  Node root;

  std::mutex mutex;
  std::condition_variable work;  // a folder was shared, or the walk ends
  std::condition_variable done;  // the walk ended, or a worker left
  std::vector<Node*> shared;     // folders for whichever worker runs out
  int started = 0;               // workers counted in, also before they run
  int idle = 0;                  // workers waiting for a folder
  int running = 0;               // workers not yet gone
  bool finished = false;
  bool outOfMemory = false;
  std::exception_ptr failure;
  std::atomic<bool> stop{false};  // written under mutex, also read without it
  std::atomic<int> hungry{0};     // idle, read without mutex
};

// Under the mutex: every worker idle and no folder waiting.
void Finish(PoolState& s) {
  s.finished = true;
  s.work.notify_all();
  s.done.notify_all();
}

void StopWith(PoolState& s, std::exception_ptr failure, bool outOfMemory) {
  std::lock_guard<std::mutex> lock(s.mutex);
  if (failure && !s.failure) s.failure = failure;
  s.outOfMemory = s.outOfMemory || outOfMemory;
  s.stop = true;
  s.work.notify_all();
  s.done.notify_all();
}

// Moves a folder from the shared stack to mine, waiting while there is
// none; false once the walk is over or must stop.
bool TakeShared(PoolState& s, std::vector<Node*>& mine) {
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    if (s.stop || s.finished) return false;
    if (!s.shared.empty()) {
      mine.push_back(s.shared.back());
      s.shared.pop_back();
      return true;
    }
    s.hungry.store(++s.idle, std::memory_order_relaxed);
    if (s.idle == s.started) {
      Finish(s);
      return false;
    }
    s.work.wait(lock);
    s.hungry.store(--s.idle, std::memory_order_relaxed);
  }
}

// Hands the older half of mine, the folders nearest the top and so the
// largest subtrees, to the idle workers.
void ShareHalf(PoolState& s, std::vector<Node*>& mine) {
  const auto half = static_cast<std::ptrdiff_t>(mine.size() / 2);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.shared.insert(s.shared.end(), mine.begin(), mine.begin() + half);
  mine.erase(mine.begin(), mine.begin() + half);
  if (half >= s.idle) {
    s.work.notify_all();
  } else {
    for (std::ptrdiff_t i = 0; i < half; ++i) s.work.notify_one();
  }
}

// Opens node's folder below its parent's open folder where it was kept, or
// else below the top folder; either way the parent's count of subfolders
// waiting for it goes down, and a retry goes through the top.
OpenFolder OpenNode(PoolState& s, FolderReader& reader, Node& node) {
  if (!node.viaParent) {
    std::string relative = RelativePath(node);
    relative.pop_back();
    return reader.OpenBelow(s.top, relative);
  }
  node.viaParent = false;
  Node& parent = *node.parent;
  const OpenFolder folder = reader.OpenBelow(parent.open, node.name);
  if (parent.waiting.fetch_sub(1, std::memory_order_acq_rel) == 1 && parent.open != s.top) {
    reader.Close(parent.open);
    s.held.fetch_sub(1, std::memory_order_relaxed);
  }
  return folder;
}

// Reads the open folder id into node and makes a node of each subfolder.
void ReadNode(PoolState& s, FolderReader& reader, int id, Node& node) {
  std::string relative;
  const ForeignMounts::Names* mountsHere = nullptr;
  if (node.mountsBelow) {
    relative = RelativePath(node);
    mountsHere = s.mounts.In(relative);
  }
  const FolderPlace place{s.device, s.mounts.Known(), mountsHere, node.pathBytes};
  ReadFolder(reader, id, place, node.listed, s.stop);
  for (const ListedFolder::Item& item : node.listed.items) {
    if (!item.folder) continue;
    auto child = std::make_unique<Node>();
    child->parent = &node;
    child->name = node.listed.Name(item);
    child->inode = item.inode;
    child->pathBytes = node.pathBytes + child->name.size() + 1;
    child->mountsBelow = node.mountsBelow && s.mounts.Below(relative + child->name + "/");
    node.subfolders.push_back(std::move(child));
  }
}

// Keeps the folder open for its subfolders.
void KeepForSubfolders(Node& node, int id) {
  node.open = id;
  node.waiting.store(static_cast<int>(node.subfolders.size()), std::memory_order_relaxed);
  for (auto& child : node.subfolders) child->viaParent = true;
}

// Lists node's folder into it; false when no descriptor was free to open
// it, and it is to be listed again.
bool ListNode(PoolState& s, FolderReader& reader, Node& node) {
  if (!node.parent) {
    ReadNode(s, reader, s.top, node);
    KeepForSubfolders(node, s.top);
    return true;
  }
  const OpenFolder opened = OpenNode(s, reader, node);
  if (opened.outcome == OpenFolder::Outcome::OutOfDescriptors) return false;
  if (!opened.opened()) return true;
  FolderGuard folder(reader, opened.id);
  // A volume the table of mounts does not name (a btrfs subvolume, a mount
  // made since the search began) still ends the walk here.
  if (opened.device != s.device) return true;
  ReadNode(s, reader, opened.id, node);
  if (node.subfolders.empty()) return true;
  if (s.held.fetch_add(1, std::memory_order_relaxed) < s.keep.load(std::memory_order_relaxed)) {
    KeepForSubfolders(node, folder.Release());
  } else {
    s.held.fetch_sub(1, std::memory_order_relaxed);
  }
  return true;
}

// Each worker walks its own folders depth first and takes from the shared
// stack only when it has none left: warm, the workers rarely meet at the
// lock.
void WalkFolders(PoolState& s, FolderReader& reader) {
  std::vector<Node*> mine;  // the folder listed next last
  std::size_t refused = 0;  // folders refused one after the other
  for (int attempt = 0; !s.stop.load(std::memory_order_relaxed);) {
    if (mine.empty() && !TakeShared(s, mine)) return;
    Node& node = *mine.back();
    mine.pop_back();
    if (!ListNode(s, reader, node)) {
      // No descriptor free: keep no more folders open, and try the others
      // first, whose openings close the folders kept open for them; wait
      // once all were refused in turn.
      s.keep.store(0, std::memory_order_relaxed);
      mine.insert(mine.begin(), &node);
      if (++refused >= mine.size()) {
        PauseForDescriptors(attempt++);
        refused = 0;
      }
      continue;
    }
    attempt = 0;
    refused = 0;
    if (node.subfolders.empty()) continue;
    // The subfolders in the order of their inodes, the lowest taken first:
    // on a cold start the disk then reads the inode tables in one sweep
    // rather than back and forth.
    const std::size_t from = mine.size();
    for (auto& child : node.subfolders) mine.push_back(child.get());
    std::sort(mine.begin() + static_cast<std::ptrdiff_t>(from), mine.end(),
              [](const Node* a, const Node* b) { return a->inode > b->inode; });
    if (mine.size() > 1 && s.hungry.load(std::memory_order_relaxed) > 0) ShareHalf(s, mine);
  }
}

// A worker's thread: a want of memory stops the pool so that the one-folder
// walk, which needs far less, searches instead; any other failure is raised
// on the caller's thread.
void RunWorker(const std::shared_ptr<PoolState>& s, const std::unique_ptr<FolderReader>& reader) {
  try {
    WalkFolders(*s, *reader);
  } catch (const std::bad_alloc&) {
    StopWith(*s, nullptr, true);
  } catch (...) {
    StopWith(*s, std::current_exception(), false);
  }
  std::lock_guard<std::mutex> lock(s->mutex);
  --s->running;
  s->done.notify_all();
}

// Takes back the count of a worker that could not start.
void Uncount(PoolState& s) {
  std::lock_guard<std::mutex> lock(s.mutex);
  --s.started;
  --s.running;
  if (s.started > 0 && s.idle == s.started && s.shared.empty()) Finish(s);
  s.done.notify_all();
}

// Starts count workers, or as many as the system lets start now.
void StartWorkers(const std::shared_ptr<PoolState>& s, DirectoryLister& lister, int count,
                  std::vector<std::thread>& threads) {
  for (int started = 0; started < count; ++started) {
    {
      // Counted before it runs, so that no worker finds all the others idle
      // while one it cannot see still holds folders.
      std::lock_guard<std::mutex> lock(s->mutex);
      ++s->started;
      ++s->running;
    }
    try {
      threads.emplace_back(RunWorker, s, lister.NewFolderReader());
    } catch (const std::system_error&) {
      // No thread to be had (EAGAIN): the pool goes on with those it has.
      Uncount(*s);
      break;
    } catch (const std::bad_alloc&) {
      Uncount(*s);
      break;
    }
  }
}

// Joins the workers, or, where some are still blocked in the kernel, leaves
// them all to end on their own.
class Workers {
 public:
  ~Workers() {
    for (std::thread& t : threads) {
      if (abandon)
        t.detach();
      else
        t.join();
    }
  }
  std::vector<std::thread> threads;
  bool abandon = false;
};

// Handles the window's events while the workers walk; false when a close
// was allowed meanwhile.
bool AwaitWalk(PoolState& s, EventPump& pump) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(s.mutex);
      if (s.done.wait_for(lock, kPumpInterval, [&s] { return s.finished || s.stop; })) return true;
    }
    pump.ProcessPendingEvents();
    if (pump.CloseAllowed()) return false;
  }
}

// Waits for every worker to leave, handling the window's events meanwhile;
// after a close only for a moment. False when workers were left behind.
bool AwaitWorkers(PoolState& s, EventPump& pump, bool closed) {
  const auto gone = [&s] { return s.running == 0; };
  if (closed) {
    std::unique_lock<std::mutex> lock(s.mutex);
    return s.done.wait_for(lock, kGraceAfterClose, gone);
  }
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(s.mutex);
      if (s.done.wait_for(lock, kPumpInterval, gone)) return true;
    }
    pump.ProcessPendingEvents();
    if (pump.CloseAllowed()) return false;
  }
}

// Appends the texts of the walked tree in the one-folder walk's order; top
// is the top folder's path, ending in "/".
void JoinTexts(const Node& root, const std::string& top, std::vector<std::string>& list) {
  SeenFiles seen;
  std::string path = top;
  struct Frame {
    const Node* node;
    std::size_t next;       // item
    std::size_t subfolder;  // the next folder item's node
  };
  std::vector<Frame> stack{{&root, 0, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const Node& node = *frame.node;
    if (frame.next == node.listed.items.size()) {
      if (node.parent) path.resize(path.size() - node.name.size() - 1);
      stack.pop_back();
      continue;
    }
    const ListedFolder::Item& item = node.listed.items[frame.next++];
    if (!item.folder) {
      AppendText(list, seen, path, node.listed.Name(item), item.id);
      continue;
    }
    const Node& child = *node.subfolders[frame.subfolder++];
    path.append(child.name).push_back('/');
    stack.push_back({&child, 0, 0});
  }
}

}  // namespace

int PoolWorkers(const DirectoryLister& lister) {
  return std::min(lister.SearchWorkers(), (lister.SearchDescriptorBudget() - 1) / 2);
}

PoolOutcome SearchWithPool(DirectoryLister& lister, const std::string& path,
                           std::vector<std::string>& list, EventPump& pump) {
  const int workers = PoolWorkers(lister);
  if (workers < 2) return PoolOutcome::FellShort;
  const int keep = lister.SearchDescriptorBudget() - 1 - 2 * workers;
  auto s = std::make_shared<PoolState>(lister, path, keep);
  if (s->topFolder.outcome == OpenFolder::Outcome::Unlistable) return PoolOutcome::Walked;
  if (!s->topFolder.opened()) return PoolOutcome::FellShort;
  s->root.pathBytes = path.size();
  s->root.mountsBelow = s->mounts.Below("");
  s->shared.push_back(&s->root);
  Workers threads;
  threads.threads.reserve(static_cast<std::size_t>(workers));
  StartWorkers(s, lister, workers, threads.threads);
  if (threads.threads.empty()) return PoolOutcome::FellShort;
  const bool closed = !AwaitWalk(*s, pump);
  StopWith(*s, nullptr, false);
  threads.abandon = !AwaitWorkers(*s, pump, closed);
  if (threads.abandon || closed) return PoolOutcome::Closed;
  if (s->failure) std::rethrow_exception(s->failure);
  if (s->outOfMemory) return PoolOutcome::FellShort;
  JoinTexts(s->root, path, list);
  return PoolOutcome::Walked;
}

}  // namespace pelorin
