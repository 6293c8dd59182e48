// SPDX-License-Identifier: MIT
#pragma once
// A DirectoryLister serving a virtual tree, for engine tests.
//
// Every folder lists "." and ".." first, then its entries in the order they
// were added (a path's missing folders are added on the way). Batches hold
// at most batchSize entries. Everything is on device 1 unless Mount says
// otherwise; "/" always exists.
//
//   FakeDirectoryLister fs;
//   fs.AddFile("/root/a/x.txt", 2000);   // adds /root and /root/a too
//   fs.AddFolder("/root/empty");
//   fs.FailListing("/root/a");           // cannot be opened
//   fs.FailListingAfter("/root", 1);     // gives one entry, then fails
//   fs.Mount("/root/mnt", 2);            // /root/mnt and below: device 2
//
// The table of mounts lists every Mount except those made unlisted, with
// their paths as given; paths resolve to themselves.
//
// The search reads the tree through FolderReaders, from as many threads as
// workers says (3 unless set: the pool, as the game searches); the fake
// serialises every call, and its folders may be closed in any order, each
// once. OpenBelow, like the system's, follows no link and is refused a
// folder on another device on the way, but opens the last folder whatever
// its device: the search compares that itself.

#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/directory_lister.h"

namespace pelorin::testing {

class FakeDirectoryLister : public DirectoryLister {
 public:
  // --- Building the tree ---
  void AddFolder(const std::string& path) { Add(path, EntryKind::Folder, 0); }
  void AddFile(const std::string& path, std::uint64_t size) {
    Add(path, EntryKind::RegularFile, size);
  }
  // A symbolic link: never a folder or a file, whatever it points to.
  void AddSymlink(const std::string& path) { Add(path, EntryKind::SymbolicLink, 0); }
  // A pipe, socket or device; size is what its metadata would report.
  void AddSpecial(const std::string& path, std::uint64_t size = 2000) {
    Add(path, EntryKind::Other, size);
  }

  // --- Failures and devices ---
  void FailListing(const std::string& folder) { failAfter_[Key(folder)] = kAtOpen; }
  void FailListingAfter(const std::string& folder, std::size_t entries) {
    failAfter_[Key(folder)] = entries;  // counted without "." and ".."
  }
  // unlisted: missing from the table of mounts (as a btrfs subvolume is).
  void Mount(const std::string& folder, std::uint64_t device, bool unlisted = false) {
    const std::lock_guard<std::mutex> lock(mutex_);
    devices_[Key(folder)] = device;
    if (!unlisted) table_.push_back(MountLine(Key(folder), device));
  }
  // Entries whose metadata cannot be read (gone since the listing).
  void FailDescribe(const std::string& path) { undescribable_.push_back(Key(path)); }

  // --- Listing behaviour ---
  std::size_t batchSize = 3;
  // When false the table of mounts cannot be read.
  bool mountTableReadable = true;
  // When false no path can be resolved.
  bool pathsResolvable = true;
  // When true the listing reports every kind as Unknown, as some file
  // systems do; Describe still tells.
  bool hideKinds = false;
  // SearchWorkers; above 1 the search reads through a pool of threads.
  int workers = 3;
  // SearchDescriptorBudget.
  int descriptorBudget = 64;
  // Folders that may be open at once; an opening past it is refused for
  // want of descriptors (0: no limit).
  int descriptorLimit = 0;

  // --- What the tests look at ---
  std::vector<std::string> openAttempts;  // every folder asked to open, ending in "/"
  std::vector<std::string> described;     // every entry whose metadata was read
  // Runs when a folder is asked to open, before anything else happens, on
  // the thread that asks and outside the fake's lock: it may wait or throw.
  std::function<void(const std::string&)> onOpen;
  // Folders open now.
  int OpenFolders() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(shared_.size());
  }
  // The most folders that were open at once.
  int MostOpenFolders() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return mostOpen_;
  }
  // Openings refused for want of descriptors.
  int refusedForDescriptors = 0;

  // --- DirectoryLister ---
  std::optional<std::string> MountInfo() override {
    if (!mountTableReadable) return std::nullopt;
    std::string table = MountLine("/", 1);
    for (const auto& line : table_) table += line;
    return table;
  }

  std::optional<std::string> ResolvedPath(const std::string& path) override {
    if (!pathsResolvable || !nodes_.count(Key(path))) return std::nullopt;
    return path;
  }

  std::optional<std::uint64_t> DeviceOf(const std::string& path) override {
    const auto it = nodes_.find(Key(path));
    if (it == nodes_.end() || it->second.kind != EntryKind::Folder) return std::nullopt;
    return DeviceFor(it->first);
  }

  int SearchWorkers() const override { return workers; }
  int SearchDescriptorBudget() const override { return descriptorBudget; }
  std::unique_ptr<FolderReader> NewFolderReader() override {
    return std::make_unique<Reader>(*this);
  }

 private:
  static constexpr std::size_t kAtOpen = static_cast<std::size_t>(-1);

  struct Node {
    EntryKind kind = EntryKind::Folder;
    std::uint64_t size = 0;
    std::vector<std::string> children;
    std::uint64_t inode = 0;  // each entry its own file
  };
  struct OpenListing {
    std::string key;
    std::size_t next = 0;
    std::vector<DirectoryEntry> batch;
  };

  class Reader final : public FolderReader {
   public:
    explicit Reader(FakeDirectoryLister& fs) : fs_(fs) {}
    OpenFolder Open(const std::string& path) override { return fs_.OpenShared(Key(path)); }
    OpenFolder OpenBelow(int from, const std::string& relative) override {
      std::string key;
      std::uint64_t device = 0;
      {
        const std::lock_guard<std::mutex> lock(fs_.mutex_);
        key = fs_.SharedListing(from).key;
        device = fs_.DeviceFor(key);
        for (std::size_t start = 0; start <= relative.size();) {
          std::size_t end = relative.find('/', start);
          if (end == std::string::npos) end = relative.size();
          key = Join(key, relative.substr(start, end - start));
          start = end + 1;
          if (start > relative.size()) break;
          // On the way: neither a link nor another device is passed.
          const auto it = fs_.nodes_.find(key);
          if (it == fs_.nodes_.end() || it->second.kind != EntryKind::Folder ||
              fs_.DeviceFor(key) != device)
            return OpenFolder{};
        }
      }
      return fs_.OpenShared(key);
    }
    EntryBatch NextBatch(int folder) override {
      const std::lock_guard<std::mutex> lock(fs_.mutex_);
      return fs_.Fill(fs_.SharedListing(folder));
    }
    std::optional<EntryMetadata> Describe(int folder, const char* name) override {
      const std::lock_guard<std::mutex> lock(fs_.mutex_);
      return fs_.DescribeKey(Join(fs_.SharedListing(folder).key, name), name);
    }
    void Close(int folder) override {
      const std::lock_guard<std::mutex> lock(fs_.mutex_);
      if (fs_.shared_.erase(folder) == 0)
        throw std::logic_error("folder closed twice or never open");
    }

   private:
    FakeDirectoryLister& fs_;
  };

  EntryBatch Fill(OpenListing& l) {
    l.batch.clear();
    const Node& node = nodes_.at(l.key);
    const auto fail = failAfter_.find(l.key);
    while (l.batch.size() < batchSize && l.next < node.children.size() + 2) {
      const std::size_t i = l.next;
      if (i >= 2 && fail != failAfter_.end() && i - 2 >= fail->second) break;
      ++l.next;
      if (i < 2) {
        l.batch.push_back(
            {i == 0 ? "." : "..", i + 1, hideKinds ? EntryKind::Unknown : EntryKind::Folder});
        continue;
      }
      const std::string& name = node.children[i - 2];
      const EntryKind kind = nodes_.at(Join(l.key, name)).kind;
      l.batch.push_back({name.c_str(), name.size(), hideKinds ? EntryKind::Unknown : kind});
    }
    return {l.batch.data(), l.batch.size()};
  }

  std::optional<EntryMetadata> DescribeKey(const std::string& key, const char* name) {
    described.push_back(key);
    for (const auto& gone : undescribable_)
      if (gone == key) return std::nullopt;
    if (std::string(name) == "." || std::string(name) == "..")
      return EntryMetadata{EntryKind::Folder, 4096, DeviceFor(key), 0};
    const Node& node = nodes_.at(key);
    return EntryMetadata{node.kind, node.size, DeviceFor(key), node.inode};
  }

  // "/" stays "/"; any other path loses its final "/".
  static std::string Key(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  // A line of /proc/self/mountinfo, with the kernel's octal escapes.
  static std::string MountLine(const std::string& path, std::uint64_t device) {
    std::string escaped;
    for (const char c : path) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
        const auto byte = static_cast<unsigned char>(c);
        escaped +=
            {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
             static_cast<char>('0' + (byte & 7))};
      } else {
        escaped.push_back(c);
      }
    }
    return "21 1 " + std::to_string(major(device)) + ":" + std::to_string(minor(device)) + " / " +
           escaped + " rw,relatime shared:1 - fake fake rw\n";
  }
  static std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
  }

  void Add(const std::string& path, EntryKind kind, std::uint64_t size) {
    const std::string key = Key(path);
    if (key.empty() || key[0] != '/' || key == "/") throw std::invalid_argument(path);
    const std::size_t cut = key.find_last_of('/');
    const std::string parent = cut == 0 ? "/" : key.substr(0, cut);
    if (parent != "/" && !nodes_.count(parent)) AddFolder(parent);
    Node& folder = nodes_.at(parent);
    if (folder.kind != EntryKind::Folder) throw std::invalid_argument(path);
    if (!nodes_.count(key)) folder.children.push_back(key.substr(cut + 1));
    nodes_[key] = Node{kind, size, {}, ++lastInode_};
  }

  std::uint64_t DeviceFor(const std::string& key) const {
    for (std::string k = key;;) {
      const auto it = devices_.find(k);
      if (it != devices_.end()) return it->second;
      if (k == "/") return 1;
      const std::size_t cut = k.find_last_of('/');
      k = cut == 0 ? "/" : k.substr(0, cut);
    }
  }

  // Whether the folder at key can be opened; under the lock.
  bool Openable(const std::string& key) {
    const auto it = nodes_.find(key);
    if (it == nodes_.end() || it->second.kind != EntryKind::Folder) return false;
    const auto fail = failAfter_.find(key);
    return fail == failAfter_.end() || fail->second != kAtOpen;
  }

  OpenFolder OpenShared(const std::string& key) {
    const std::string shown = key == "/" ? key : key + "/";
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      openAttempts.push_back(shown);
    }
    if (onOpen) onOpen(shown);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (descriptorLimit > 0 && static_cast<int>(shared_.size()) >= descriptorLimit) {
      ++refusedForDescriptors;
      return OpenFolder{OpenFolder::Outcome::OutOfDescriptors};
    }
    if (!Openable(key)) return OpenFolder{};
    const int id = nextShared_++;
    shared_[id] = OpenListing{key, 0, {}};
    mostOpen_ = std::max(mostOpen_, static_cast<int>(shared_.size()));
    return OpenFolder{OpenFolder::Outcome::Opened, id, DeviceFor(key)};
  }

  OpenListing& SharedListing(int folder) {
    const auto it = shared_.find(folder);
    if (it == shared_.end()) throw std::logic_error("folder not open");
    return it->second;
  }

  std::map<std::string, Node> nodes_{{"/", Node{}}};
  std::uint64_t lastInode_ = 1;
  std::map<std::string, std::size_t> failAfter_;
  std::map<std::string, std::uint64_t> devices_;
  std::vector<std::string> undescribable_;
  std::vector<std::string> table_;
  // The readers' folders, by id; a map keeps each one's batch in place
  // while others open and close.
  std::mutex mutex_;
  std::map<int, OpenListing> shared_;
  int nextShared_ = 0;
  int mostOpen_ = 0;
};

}  // namespace pelorin::testing
