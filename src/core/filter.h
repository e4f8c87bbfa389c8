// Data filtering and missing-data replacement: removal of individuals or loci by a criterion on
// their counts, the monomorphism tests, and the random replacement of missing cells.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/dataset.h"
#include "util/random.h"

namespace velk {

// A locus is monomorphic for presence when it has no absence and at least as many presences as
// missing cells; for absence likewise with the roles of 1 and 0 exchanged.
inline bool IsMonomorphicPresence(uint32_t c1, uint32_t c0, uint32_t c9) {
  return c0 == 0 && c1 >= c9;
}
inline bool IsMonomorphicAbsence(uint32_t c1, uint32_t c0, uint32_t c9) {
  return c1 == 0 && c0 >= c9;
}

// Writes every cell of source to target (same size), replacing each missing cell: with p exactly
// 0 by 0, exactly 1 by 1 (no draws); otherwise one uniform draw x per missing cell in storage
// order, 1 when x <= p, else 0.
void ReplaceMissing(const uint8_t* source, uint8_t* target, size_t size, double p, Random& rng);
inline void ReplaceMissing(const std::vector<uint8_t>& source, std::vector<uint8_t>& target,
                           double p, Random& rng) {
  target.resize(source.size());
  ReplaceMissing(source.data(), target.data(), source.size(), p, rng);
}

}  // namespace velk
