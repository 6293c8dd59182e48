// SPDX-License-Identifier: MIT
#pragma once
// The record file on disk, in the format of engine/record_format.h.
//
// The way to the record is resolved one name at a time from a folder held
// open (system/trusted_path.h): a link on the way is followed only when the
// user the game runs as, or root, made it; a link at the record or its
// data folder only when it and what it leads to are that user's own.
// Anything else is refused, for reading as for saving, whoever runs the
// game: a record behind such a link is no record, and a save through one
// is refused with the game's words naming the link and nothing is written.
//
// Read: only a regular file is a record; a missing file, a dangling link, a
// loop of links, a folder, a pipe, a socket or a device of that name is
// none. What the name is, is learnt on a descriptor that opens nothing and
// checked again on the opened file, so nothing but a regular file is ever
// opened, and opening never waits. Up to 12 bytes count, the rest of the
// record stays 0; a read that fails after some bytes keeps those. A regular
// file that cannot be opened, or whose first read fails, throws RecordError
// with the game's sentence naming the record and the system's description.
//
// Write: never destroys the previous record. The 12 bytes go to a new file
// beside the record, are flushed to disk and renamed over it, and the folder
// is flushed. Until the rename, any failure removes the new file, leaves the
// old record as it was, and throws RecordError; once renamed, the save has
// succeeded, whether or not the folder can be flushed. Through a link the
// file it points to is replaced and the link kept. A replaced file keeps
// its owner, group and mode bits (set-id and sticky bits included); a
// created record or folder takes the owner and group of the folder it is
// created in. Where the process may not set an owner, it keeps the group
// alone, or else the default. A save's new file is named
// ".record.dat.<pid>.<number>.tmp"; those that a save never got to rename
// are removed once left over (their maker gone and a minute old, or an hour
// old), and only regular files of exactly that name; each save looks at no
// more than kSweepEntriesPerSave names for them, going on where the last
// save stopped. Nothing else beside the record is touched. A name taken by
// anything but a regular file, or a record this process may not write, is
// refused.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "engine/record_format.h"
#include "engine/record_store.h"

namespace pelorin {

// The most names beside the record that one save looks at for left-over
// new files.
inline constexpr std::size_t kSweepEntriesPerSave = 256;

// Where in which folder the last save's look for left-overs stopped.
struct SweepPlace {
  dev_t device = 0;
  ino_t inode = 0;
  long position = 0;  // as telldir gives it; 0: the start
};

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
  SweepPlace sweep_;
};

}  // namespace pelorin
