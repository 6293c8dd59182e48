// SPDX-License-Identifier: MIT
#include "engine/random_source.h"

#include <chrono>

namespace pelorin {
namespace {

// Rejection sampling keeps every value equally likely, and unlike
// std::uniform_int_distribution it draws the same numbers with every
// standard library, so a seed pins a game everywhere.
std::uint32_t UniformBelow(std::mt19937_64& engine, std::uint32_t n) {
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  std::uint64_t x;
  do {
    x = engine();
  } while (x >= limit);
  return static_cast<std::uint32_t>(x % n);
}

std::uint64_t SystemClockNanoseconds() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

ClockSeededRandom::ClockSeededRandom(Clock clock)
    : clock_(clock ? std::move(clock) : Clock(SystemClockNanoseconds)), engine_(clock_()) {}

std::uint32_t ClockSeededRandom::Below(std::uint32_t n) { return UniformBelow(engine_, n); }

void ClockSeededRandom::SeedFromClock() { engine_.seed(clock_()); }

std::uint32_t SeededRandom::Below(std::uint32_t n) { return UniformBelow(engine_, n); }

}  // namespace pelorin
