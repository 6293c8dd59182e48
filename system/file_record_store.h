#pragma once
// The record file on disk, in the format of engine/record_format.h.
//
// Read: only a regular file (or a link to one) is a record; a missing file, a
// dangling link, a loop of links, a folder, a pipe, a socket or a device of
// that name is none. What the name is, is learnt before it is opened and
// checked again on the opened file, so nothing but a regular file is ever
// opened, and opening never waits. Up to 12 bytes count, the rest of the
// record stays 0; a read that fails after some bytes keeps those. A regular
// file that cannot be opened, or whose first read fails, throws RecordError
// with the system's description.
//
// Write: never destroys the previous record. The 12 bytes go to a new file
// beside the record, are flushed to disk and renamed over it, and the folder
// is flushed. Until the rename, any failure removes the new file, leaves the
// old record as it was, and throws RecordError; once renamed, the save has
// succeeded, whether or not the folder can be flushed. Where the record or
// its folder is a link, it is written through only when every link on the
// way and what they lead to belong to the user the process runs as; then
// the file it points to is replaced and the link kept. Otherwise the save
// is refused and nothing is written. A replaced file keeps its owner, group
// and permission bits; a created record or folder takes the owner and
// group of the folder it is created in. Where the process may not set an
// owner, it keeps the group alone, or else the default. A save's new file
// is named ".record.dat.<pid>.<number>.tmp"; those that a save never got to
// rename are removed once left over (their maker gone and a minute old, or
// an hour old), and only regular files of exactly that name. Nothing else
// beside the record is touched. A name taken by anything but a regular
// file, or a record this process may not write, is refused.

#include <optional>
#include <string>

#include "engine/record_format.h"
#include "engine/record_store.h"

namespace pelorin {

// Flushes the folder open as fd to disk, as fsync does: 0, or -1 with errno.
using FolderFlush = int (*)(int fd);

class FileRecordStore final : public RecordStore {
 public:
  FileRecordStore();  // flushes with fsync
  explicit FileRecordStore(FolderFlush flushFolder);

  std::optional<GameRecord> Read(const std::string& path) override;
  void Write(const std::string& path, const GameRecord& record) override;

 private:
  FolderFlush flushFolder_;
};

}  // namespace pelorin
