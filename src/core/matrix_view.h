// A read-only view of a band matrix in the program's layout (locus by locus, n individuals a
// locus). Analyses take views so they run alike on the data set, a resampled copy or a group.
#pragma once

#include <cstdint>
#include <vector>

#include "core/dataset.h"

namespace velk {

struct MatrixView {
  const uint8_t* cells = nullptr;
  uint32_t n = 0;  // individuals
  uint32_t L = 0;  // loci

  uint8_t At(unsigned i, unsigned l) const {  // both from 1
    return cells[static_cast<size_t>(l - 1) * n + (i - 1)];
  }
  const uint8_t* Locus(unsigned l) const { return cells + static_cast<size_t>(l - 1) * n; }
};

inline MatrixView ViewOf(const DataSet& d) {
  return {d.DataMatrix.data(), d.IndivCount, d.LocusCount};
}
inline MatrixView ViewOf(const std::vector<uint8_t>& m, uint32_t n, uint32_t L) {
  return {m.data(), n, L};
}

}  // namespace velk
