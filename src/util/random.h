// The program's one random generator. Seeded once (from the clock at start-up, or explicitly by
// velk-batch --seed and the tests). The stream is the same on every standard library: the engine
// is mt19937_64 and the two draws are written here, not taken from <random>'s distributions.
#pragma once

#include <cstdint>
#include <random>

namespace velk {

class Random {
 public:
  Random() : engine_(1) {}
  void Seed(uint64_t seed) {
    seed_ = seed;
    engine_.seed(seed);
  }
  void SeedFromClock();
  // Uniform in [0, n); n must be at least 1.
  uint64_t UniformInt(uint64_t n);
  // Uniform in [0, 1), 53 random bits.
  double UniformReal() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  uint64_t Next() { return engine_(); }
  // The value the generator was last seeded with, for the reproducibility record.
  uint64_t seed() const { return seed_; }

 private:
  std::mt19937_64 engine_;
  uint64_t seed_ = 1;
};

}  // namespace velk
