// SPDX-License-Identifier: MIT
#pragma once
// The file system as the start-up search reads it on Linux, behind the
// DirectoryLister seam (engine/directory_lister.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/directory_lister.h"

namespace pelorin {

// How many threads the game's search reads folders with. A disk answers
// many reads at once much faster than one after the other, also on two
// cores: on a cold start of a 2-core machine with a virtio disk, 16 workers
// walked / in 0.89 to 0.96 of the time of 8 in most runs, and a pool that
// started with the cores and grew towards 16 only while reads waited on
// the disk was no faster than 16 from the start (1.94 s against 1.72 s,
// medians of three, in one run). Warm, the extra threads cost little: each
// walks its own folders and they rarely meet.
constexpr int kSearchWorkers = 16;

// The real file system on Linux: folders opened below the search's top
// folder with OpenBeneath (system/open_beneath.h: no link followed, no
// other volume's mount point entered), as the drawn texts are read later;
// listings read with getdents64 in large blocks, the entry's kind taken
// from the listing where the file system gives it.
//
// Constructing one limits the C library's memory arenas for the whole
// process: each thread would otherwise reserve an arena of 64 MiB of
// address space, which a pool of threads cannot afford under a limit on
// the address space (ulimit -v).
class PosixDirectoryLister final : public DirectoryLister {
 public:
  PosixDirectoryLister();

  std::optional<std::uint64_t> DeviceOf(const std::string& path) override;
  std::optional<std::string> MountInfo() override;
  std::optional<std::string> ResolvedPath(const std::string& path) override;
  int SearchWorkers() const override { return workers_; }
  // A quarter of the process's soft limit of open files, at most 256: the
  // game's own files and the libraries' keep the rest.
  int SearchDescriptorBudget() const override { return descriptorBudget_; }
  // Readers that list with getdents64 into a buffer of their own.
  std::unique_ptr<FolderReader> NewFolderReader() override;

  // 1 walks one folder at a time on the caller's thread.
  void SetSearchWorkers(int workers) { workers_ = workers < 1 ? 1 : workers; }
  void SetSearchDescriptorBudget(int budget) { descriptorBudget_ = budget < 1 ? 1 : budget; }

 private:
  int workers_ = kSearchWorkers;
  int descriptorBudget_;
};

}  // namespace pelorin
