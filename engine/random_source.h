// SPDX-License-Identifier: MIT
#pragma once
// The game's one pseudo-random generator, behind a seam so that tests can pin
// every draw.

#include <cstdint>
#include <functional>
#include <random>

namespace pelorin {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A whole number i with 0 <= i < n, every value equally likely. n > 0.
  virtual std::uint32_t Below(std::uint32_t n) = 0;
  // Reseeds from the clock (once, at window creation).
  virtual void SeedFromClock() = 0;
};

// A Mersenne twister. It is seeded from the clock when it is made, so no
// failure before SeedFromClock() can leave it unseeded.
class ClockSeededRandom final : public RandomSource {
 public:
  using Clock = std::function<std::uint64_t()>;
  // clock: nanoseconds of some running clock; the system clock by default.
  explicit ClockSeededRandom(Clock clock = {});
  std::uint32_t Below(std::uint32_t n) override;
  void SeedFromClock() override;

 private:
  Clock clock_;
  std::mt19937_64 engine_;
};

// Always the same draws for the same seed; for tests and benchmarks.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
  std::uint32_t Below(std::uint32_t n) override;
  void SeedFromClock() override {}

 private:
  std::mt19937_64 engine_;
};

}  // namespace pelorin
