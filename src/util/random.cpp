#include "util/random.h"

#include <chrono>

namespace velk {

void Random::SeedFromClock() {
  Seed(static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

uint64_t Random::UniformInt(uint64_t n) {
  // Rejection keeps every value equally likely for any n.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  uint64_t x;
  do x = engine_();
  while (x >= limit);
  return x % n;
}

}  // namespace velk
