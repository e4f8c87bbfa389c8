#include "stats/popgen/clones.h"

#include <algorithm>
#include <numeric>

namespace velk {

namespace {

struct UnionFind {
  std::vector<uint32_t> parent;
  explicit UnionFind(uint32_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
  uint32_t Find(uint32_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  void Join(uint32_t a, uint32_t b) {
    a = Find(a), b = Find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

// Greedy clustering of one connected part of m individuals, with their distances in a packed
// lower triangle without diagonal: (a, b), b < a, at a(a-1)/2 + b. Each active row a keeps the
// smallest distance to an active b < a and the first such b, so a step looks at m rows, not at
// m^2 pairs; a row is scanned again only when its nearest cluster was one of the two joined.
// Returns the slot (first member, local) of every member's cluster.
std::vector<uint32_t> ClusterPart(std::vector<double>& d, uint32_t m, double threshold,
                                  CloneLinkage linkage) {
  auto at = [&d](size_t a, size_t b) -> double& {
    return a > b ? d[a * (a - 1) / 2 + b] : d[b * (b - 1) / 2 + a];
  };
  std::vector<uint8_t> active(m, 1);
  std::vector<uint32_t> size(m, 1), nn(m, 0), slot(m);
  std::iota(slot.begin(), slot.end(), 0u);
  std::vector<double> mind(m, INFINITY);
  auto scan = [&](uint32_t a) {
    double best = INFINITY;
    uint32_t arg = 0;
    const double* row = d.data() + static_cast<size_t>(a) * (a - 1) / 2;
    for (uint32_t b = 0; b < a; ++b)
      if (active[b] && row[b] < best) best = row[b], arg = b;
    mind[a] = best;
    nn[a] = arg;
  };
  for (uint32_t a = 1; a < m; ++a) scan(a);
  for (;;) {
    uint32_t a = 0;
    double best = INFINITY;
    for (uint32_t k = 1; k < m; ++k)
      if (active[k] && mind[k] < best) best = mind[k], a = k;
    if (a == 0 || !WithinThreshold(best, threshold)) break;
    const uint32_t b = nn[a];
    // The joined cluster takes the place of b, the earlier one.
    for (uint32_t k = 0; k < m; ++k) {
      if (!active[k] || k == a || k == b) continue;
      double& kb = at(k, b);
      const double ka = at(k, a);
      kb = linkage == CloneLinkage::Farthest
               ? std::max(kb, ka)
               : (size[b] * kb + size[a] * ka) / static_cast<double>(size[a] + size[b]);
    }
    size[b] += size[a];
    active[a] = 0;
    mind[a] = INFINITY;
    for (uint32_t k = 0; k < m; ++k)
      if (slot[k] == a) slot[k] = b;
    if (b > 0) scan(b);
    for (uint32_t k = b + 1; k < m; ++k) {
      if (!active[k]) continue;
      if (nn[k] == a || nn[k] == b) {
        scan(k);
      } else {
        const double kb = at(k, b);
        if (kb < mind[k] || (kb == mind[k] && b < nn[k])) mind[k] = kb, nn[k] = b;
      }
    }
  }
  return slot;
}

}  // namespace

std::vector<uint32_t> CloneGroups(const SimilarityMatrix& m, bool entries_are_distances,
                                  double threshold, CloneLinkage linkage) {
  const uint32_t n = m.n;
  UnionFind parts(n);
  for (uint32_t i = 2; i <= n; ++i) {
    const size_t row = static_cast<size_t>(i) * (i - 1) / 2;
    for (uint32_t j = 1; j < i; ++j)
      if (WithinThreshold(CloneDistance(m.v[row + j - 1], entries_are_distances), threshold))
        parts.Join(i - 1, j - 1);
  }
  // root[i]: the first individual of i's cluster.
  std::vector<uint32_t> root(n);
  for (uint32_t i = 0; i < n; ++i) root[i] = parts.Find(i);
  if (linkage != CloneLinkage::Nearest) {
    std::vector<std::vector<uint32_t>> members(n);
    for (uint32_t i = 0; i < n; ++i) members[root[i]].push_back(i);
    std::vector<double> d;
    for (const auto& part : members) {
      const auto size = static_cast<uint32_t>(part.size());
      if (size < 3) continue;  // two within the threshold join under every rule
      d.resize(static_cast<size_t>(size) * (size - 1) / 2);
      size_t k = 0;
      for (uint32_t a = 1; a < size; ++a)
        for (uint32_t b = 0; b < a; ++b)
          d[k++] = CloneDistance(m.At(part[a] + 1, part[b] + 1), entries_are_distances);
      const std::vector<uint32_t> slot = ClusterPart(d, size, threshold, linkage);
      for (uint32_t a = 0; a < size; ++a) root[part[a]] = part[slot[a]];
    }
  }
  std::vector<uint32_t> number(n, UINT32_MAX), group(n);
  uint32_t next = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (number[root[i]] == UINT32_MAX) number[root[i]] = next++;
    group[i] = number[root[i]];
  }
  return group;
}

}  // namespace velk
