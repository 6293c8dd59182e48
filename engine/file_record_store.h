#pragma once
// The record file on disk.

#include "engine/record_store.h"

namespace pelorin {

class FileRecordStore final : public RecordStore {
 public:
  std::optional<GameRecord> Read(const std::string& path) override;
  void Write(const std::string& path, const GameRecord& record) override;
};

}  // namespace pelorin
