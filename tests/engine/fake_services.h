// SPDX-License-Identifier: MIT
#pragma once
// Stand-ins for the file reader and the record store, for tests that must
// not touch the disk.

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_reader.h"
#include "engine/record_store.h"

namespace pelorin::testing {

// Serves files from memory; a path it does not hold cannot be read.
class FakeFileReader : public FileReader {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> reads;
  std::exception_ptr failure;                // when set, every read throws it
  std::vector<std::string> searchedFolders;  // as the flow last told them

  void ReadFoundTextsBeneath(const std::vector<std::string>& folders) override {
    searchedFolders = folders;
  }

  std::string ReadWholeFile(const std::string& path) override {
    reads.push_back(path);
    if (failure) std::rethrow_exception(failure);
    auto it = files.find(path);
    if (it == files.end()) throw FileReadError(path + ": No such file or directory");
    return it->second;
  }
};

// Keeps the record in memory and remembers every write.
class FakeRecordStore : public RecordStore {
 public:
  std::optional<GameRecord> record;
  std::vector<GameRecord> writes;
  bool failReads = false;
  bool failWrites = false;
  std::exception_ptr writeFailure;  // when set, every write throws it
  std::vector<std::string> paths;

  std::optional<GameRecord> Read(const std::string& path) override {
    paths.push_back(path);
    if (failReads) throw RecordError(path + ": Permission denied");
    return record;
  }
  void Write(const std::string& path, const GameRecord& r) override {
    paths.push_back(path);
    if (failWrites) throw RecordError(path + ": No space left on device");
    if (writeFailure) std::rethrow_exception(writeFailure);
    writes.push_back(r);
    record = r;
  }
};

}  // namespace pelorin::testing
