// Plain AMOVA computations for the tests: band matrices from text, random data and designs, the
// distance of one pair cell by cell, and the Phi of one permutation from every pair.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "core/dataset.h"
#include "core/matrix_view.h"
#include "stats/amova.h"

namespace velk::amova_reference {

// A band matrix in the program's layout, from rows of individuals ("10?1", ? missing).
struct Band {
  std::vector<uint8_t> cells;
  uint32_t n = 0, L = 0;
  Band() = default;
  explicit Band(const std::vector<std::string>& rows)
      : n(static_cast<uint32_t>(rows.size())), L(rows.empty() ? 0 : rows[0].size()) {
    cells.resize(static_cast<size_t>(n) * L);
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t l = 0; l < L; ++l)
        cells[static_cast<size_t>(l) * n + i] = rows[i][l] == '1'   ? kPresent
                                                : rows[i][l] == '0' ? kAbsent
                                                                    : kMissing;
  }
  MatrixView View() const { return {cells.data(), n, L}; }
};

inline Band RandomBands(std::mt19937& rng, uint32_t n, uint32_t L, double presence,
                        double missing) {
  std::uniform_real_distribution<double> u(0, 1);
  Band b;
  b.n = n;
  b.L = L;
  b.cells.resize(static_cast<size_t>(n) * L);
  for (auto& c : b.cells) {
    const double x = u(rng);
    c = x < missing ? kMissing : x < missing + (1 - missing) * presence ? kPresent : kAbsent;
  }
  return b;
}

// A valid design for n >= 12 individuals: 2 to 5 populations, or 2 or 3 regions over 3 to 6
// populations; memberships shuffled so that no group is contiguous.
inline AmovaDesign RandomDesign(std::mt19937& rng, uint32_t n, bool two_levels) {
  AmovaDesign d;
  if (two_levels) {
    d.regions = 2 + rng() % 2;
    d.pops = d.regions + 1 + rng() % 3;
    for (uint32_t p = 0; p < d.pops; ++p) d.region.push_back(p < d.regions ? p : rng() % d.regions);
  } else {
    d.pops = 2 + rng() % 4;
  }
  for (uint32_t i = 0; i < n; ++i) d.pop.push_back(i < d.pops ? i : rng() % d.pops);
  std::shuffle(d.pop.begin(), d.pop.end(), rng);
  return d;
}

// The distance of individuals i and j (from 0), walking the loci.
inline double PlainDistance(const MatrixView& m, AmovaMissing rule, uint32_t i, uint32_t j) {
  uint32_t differ = 0, both = 0;
  for (uint32_t l = 1; l <= m.L; ++l) {
    if (rule == AmovaMissing::CompleteLoci) {
      bool complete = true;
      for (uint32_t k = 1; k <= m.n; ++k) complete = complete && m.At(k, l) != kMissing;
      if (!complete) continue;
    }
    const uint8_t a = m.At(i + 1, l), b = m.At(j + 1, l);
    if (a == kMissing || b == kMissing) continue;
    ++both;
    differ += a != b;
  }
  if (rule == AmovaMissing::CompleteLoci) return differ;
  return static_cast<double>(differ) * m.L / static_cast<double>(both);
}

// Phi of test t under permutation k, summing every pair of the permuted design.
inline long double PlainPermutedPhi(const AmovaDistances& d, const AmovaDesign& design,
                                    AmovaScheme scheme, uint64_t seed, uint32_t t, uint32_t k) {
  AmovaDesign perm = design;
  PermuteAmovaDesign(design, scheme, seed, t, k, perm.pop, perm.region);
  std::vector<long double> pop_sum(perm.pops, 0), region_sum(perm.regions, 0);
  std::vector<uint32_t> pop_n(perm.pops, 0), region_n(perm.regions, 0);
  long double total = 0;
  for (uint32_t i = 0; i < d.n; ++i) {
    ++pop_n[perm.pop[i]];
    if (perm.TwoLevels()) ++region_n[perm.region[perm.pop[i]]];
    for (uint32_t j = 0; j < i; ++j) {
      const long double x = d.At(i, j);
      total += x;
      if (perm.pop[i] == perm.pop[j]) pop_sum[perm.pop[i]] += x;
      if (perm.TwoLevels() && perm.region[perm.pop[i]] == perm.region[perm.pop[j]])
        region_sum[perm.region[perm.pop[i]]] += x;
    }
  }
  long double wp = 0, wr = 0;
  for (uint32_t p = 0; p < perm.pops; ++p) wp += pop_sum[p] / pop_n[p];
  for (uint32_t g = 0; g < perm.regions; ++g) wr += region_sum[g] / region_n[g];
  return AmovaTableFromSsd(perm, total / d.n, wr, wp).phi[t];
}

}  // namespace velk::amova_reference
