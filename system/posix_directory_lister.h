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

// The most workers the game's search reads folders with. A disk answers
// many reads at once much faster than one after the other, also on two
// cores: on a cold start of a 2-core machine with a virtio disk, 16 workers
// walked / in 0.89 to 0.96 of the time of 8 in most runs; 32 were no
// faster than 16 where other work shared the cores (2.66 s against 2.55,
// medians of four), all at the same processor time. A warm walk gains
// nothing past the cores and pays for every extra thread, so the pool
// starts with the cores and grows towards this only while reads wait on
// the disk.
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
  // As many as the cores this process may run on, at most SearchWorkers,
  // unless set.
  int SearchFirstWorkers() const override;
  int SearchDescriptorBudget() const override { return descriptorBudget_; }
  // Readers that list with getdents64 into a buffer of their own.
  std::unique_ptr<FolderReader> NewFolderReader() override;

  // 1 walks one folder at a time through this interface.
  void SetSearchWorkers(int workers) { workers_ = workers < 1 ? 1 : workers; }
  // 0 goes back to the cores.
  void SetSearchFirstWorkers(int first) { firstWorkers_ = first < 0 ? 0 : first; }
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
  int firstWorkers_ = 0;  // 0: the cores
  int descriptorBudget_;  // a quarter of the process's limit, at most 256
};

}  // namespace pelorin
