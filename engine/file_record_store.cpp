/*
 * Reads give no record, and writes return without storing or throwing.
 */
#include "engine/file_record_store.h"

namespace pelorin {

std::optional<GameRecord> FileRecordStore::Read(const std::string&) { return std::nullopt; }
void FileRecordStore::Write(const std::string&, const GameRecord&) {}

}  // namespace pelorin
