#include "core/filter.h"

namespace velk {

void ReplaceMissing(const uint8_t* source, uint8_t* target, size_t size, double p, Random& rng) {
  const bool fixed = p == 0.0 || p == 1.0;
  const uint8_t fixed_code = p == 1.0 ? kPresent : kAbsent;
  for (size_t k = 0; k < size; ++k) {
    const uint8_t c = source[k];
    if (c != kMissing) {
      target[k] = c;
    } else if (fixed) {
      target[k] = fixed_code;
    } else {
      target[k] = rng.UniformReal() <= p ? kPresent : kAbsent;
    }
  }
}

}  // namespace velk
