#pragma once
// The file system as the start-up search reads it on Linux, behind the
// DirectoryLister seam (engine/directory_lister.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/directory_lister.h"

namespace pelorin {

// The pool the game's search reads folders with. A disk answers many reads
// at once much faster than one after the other, also on two cores: on a
// cold start of a 2-core machine with a virtio disk, 16 workers walked / in
// 0.89 to 0.96 of the time of 8 in most runs, 32 in 0.79 to 0.93, all at
// the same processor time; 16 keeps most of that gain with half the
// threads. A warm walk is as fast with 4 as with 16, and 16 cost it some 7
// per cent more processor time than 8: the first start after boot is the
// one a player waits through.
constexpr int kSearchWorkers = 16;

// The real file system on Linux: folders opened relative to their parent's
// descriptor, listings read with getdents64 in large blocks, the entry's
// kind taken from the listing where the file system gives it.
class PosixDirectoryLister final : public DirectoryLister {
 public:
  PosixDirectoryLister();
  ~PosixDirectoryLister() override;
  PosixDirectoryLister(const PosixDirectoryLister&) = delete;
  PosixDirectoryLister& operator=(const PosixDirectoryLister&) = delete;

  std::optional<std::uint64_t> DeviceOf(const std::string& path) override;
  std::optional<std::string> MountInfo() override;
  std::optional<std::string> ResolvedPath(const std::string& path) override;
  std::optional<std::uint64_t> DeviceOfEntry(int folder, const char* name) override;
  std::optional<OpenFolder> Open(const std::string& path) override;
  std::optional<OpenFolder> OpenChild(int parent, const char* name) override;
  EntryBatch NextBatch(int folder) override;
  std::optional<EntryMetadata> Describe(int folder, const char* name) override;
  void Close(int folder) override;
  int SearchWorkers() const override { return workers_; }
  int SearchDescriptorBudget() const override { return descriptorBudget_; }

  // 1 walks one folder at a time through this interface.
  void SetSearchWorkers(int workers) { workers_ = workers < 1 ? 1 : workers; }
  void SetSearchDescriptorBudget(int budget) { descriptorBudget_ = budget < 1 ? 1 : budget; }

 private:
  // One per depth: kept after its folder closes, so the buffers are
  // allocated once per depth for the whole search.
  struct Level {
    int fd = -1;
    bool ended = false;
    std::unique_ptr<char[]> buffer;
    std::vector<DirectoryEntry> entries;
  };

  std::optional<OpenFolder> Push(int fd);

  std::vector<Level> levels_;
  int depth_ = 0;  // open folders; ids are 0 .. depth_ - 1
  int workers_ = kSearchWorkers;
  int descriptorBudget_;  // a quarter of the process's limit, at most 256
};

}  // namespace pelorin
