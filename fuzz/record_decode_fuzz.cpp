// SPDX-License-Identifier: MIT
// Fuzz target for the record file's decoding: any file contents give a
// record without a crash; only the first 12 bytes count, missing bytes count
// as 0, and the record encodes back to exactly those 12 bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/record_format.h"
#include "fuzz/fuzz_checks.h"

using pelorin::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const pelorin::GameRecord record = pelorin::DecodeRecord(bytes);
  // Little-endian, in the order of the file, whatever the machine.
  const std::int32_t fields[] = {record.RecQuestionNo, record.RecScore, record.RecHighScore};
  for (std::size_t field = 0; field < 3; ++field) {
    std::uint32_t expected = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t at = 4 * field + i;
      expected |= static_cast<std::uint32_t>(at < size ? data[at] : 0) << (8 * i);
    }
    Require(static_cast<std::uint32_t>(fields[field]) == expected);
  }
  const auto encoded = pelorin::EncodeRecord(record);
  for (std::size_t i = 0; i < encoded.size(); ++i) Require(encoded[i] == (i < size ? data[i] : 0));
  const pelorin::GameRecord again = pelorin::DecodeRecord(
      std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
  Require(again == record);
  return 0;
}
