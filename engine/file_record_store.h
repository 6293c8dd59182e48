#pragma once
// The record file on disk: exactly 12 bytes, the three fields of GameRecord
// in order, each a signed 32-bit little-endian integer, whatever the machine.
//
// Read: only a regular file (or a link to one) is a record; a missing file, a
// folder, a pipe or a device of that name is none, and opening it never
// waits. Up to 12 bytes count, the rest of the record stays 0. A record that
// exists but cannot be opened or read throws RecordError with the system's
// description.
//
// Write: never destroys the previous record. The 12 bytes go to a new file
// beside the record, are flushed to disk and renamed over it, and the folder
// is flushed. On any failure the new file is removed, the old record stays
// as it was, and RecordError is thrown. Where the record is a link, the file
// it points to is replaced and the link kept; a replaced file keeps its
// permission bits. A name taken by anything but a regular file, or a record
// this process may not write, is refused.

#include <array>
#include <string_view>

#include "engine/record_store.h"

namespace pelorin {

constexpr std::size_t kRecordBytes = 12;

// The record's bytes as Read takes them: the first 12 bytes count, fewer
// leave the fields (or their high-order bytes) they do not reach 0.
GameRecord DecodeRecord(std::string_view bytes);
// The 12 bytes Write puts on disk.
std::array<unsigned char, kRecordBytes> EncodeRecord(const GameRecord& record);

class FileRecordStore final : public RecordStore {
 public:
  std::optional<GameRecord> Read(const std::string& path) override;
  void Write(const std::string& path, const GameRecord& record) override;
};

}  // namespace pelorin
