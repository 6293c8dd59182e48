#pragma once
// What the fuzz targets share: a broken promise ends the run as a crash, so
// the fuzzer keeps the input that showed it.

#include <cstdlib>

namespace pelorin::fuzz {

inline void Require(bool ok) {
  if (!ok) std::abort();
}

inline bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

}  // namespace pelorin::fuzz
