// SPDX-License-Identifier: MIT
#include "engine/record_format.h"

#include <cstdint>

namespace pelorin {
namespace {

// Packs the three fields of a GameRecord into bytes and unpacks them again, through two helpers
// that number the fields alike, so a record written by one direction is read back the same by the
// other.
constexpr std::size_t kFieldSize = 4;

using RecordBytes = std::array<unsigned char, kRecordBytes>;

std::int32_t FieldAt(const RecordBytes& bytes, std::size_t field) {
  std::uint32_t value = 0;
  // Runs from the field's last byte down to its first, so the first byte ends up lowest: 2C 01 00
  // 00 gives 0x012C, 300. The test i-- > 0 lets the unsigned counter stop after index 0.
  for (std::size_t i = kFieldSize; i-- > 0;) value = (value << 8) | bytes[field * kFieldSize + i];
  return static_cast<std::int32_t>(value);
}

void PutField(RecordBytes& bytes, std::size_t field, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < kFieldSize; ++i)
    bytes[field * kFieldSize + i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace

GameRecord DecodeRecord(std::string_view bytes) {
  RecordBytes padded{};
  for (std::size_t i = 0; i < padded.size() && i < bytes.size(); ++i)
    padded[i] = static_cast<unsigned char>(bytes[i]);
  GameRecord record;
  record.RecQuestionNo = FieldAt(padded, 0);
  record.RecScore = FieldAt(padded, 1);
  record.RecHighScore = FieldAt(padded, 2);
  return record;
}

RecordBytes EncodeRecord(const GameRecord& record) {
  RecordBytes bytes{};
  PutField(bytes, 0, record.RecQuestionNo);
  PutField(bytes, 1, record.RecScore);
  PutField(bytes, 2, record.RecHighScore);
  return bytes;
}

}  // namespace pelorin
