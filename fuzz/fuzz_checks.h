// SPDX-License-Identifier: MIT
#pragma once
// What the fuzz targets share: a broken promise ends the run as a crash, so
// the fuzzer keeps the input that showed it.

#include <cstdlib>

#include "engine/text_helpers.h"

namespace pelorin::fuzz {

inline void Require(bool ok) {
  if (!ok) std::abort();
}

using pelorin::IsHighSurrogate;
using pelorin::IsLowSurrogate;
using pelorin::IsSurrogate;

}  // namespace pelorin::fuzz
