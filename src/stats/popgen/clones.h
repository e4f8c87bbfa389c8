// Clone groups: individuals joined while their distance stays within a threshold, under the
// nearest, average or farthest neighbour rule (single, average (UPGMA) or complete linkage cut
// at the threshold).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "stats/simmatrix.h"

namespace velk {

enum class CloneLinkage { Nearest = 0, Average = 1, Farthest = 2 };

// Whether a distance lies within the threshold. Distances are differences of quotients held in
// binary; a threshold typed in decimals (0.1) and a distance of 1 - 9/10 should count as equal,
// so the last 1e-12 above the threshold still counts as within.
inline bool WithinThreshold(double d, double t) { return d <= t + 1e-12; }

// The distance of an entry of a similarity matrix: 1 - s, or the entry itself when the matrix
// holds distances (Nei-Li). An undefined entry (NaN) is infinitely far.
inline double CloneDistance(long double entry, bool entries_are_distances) {
  const long double d = entries_are_distances ? entry : 1.0L - entry;
  return std::isnan(d) ? INFINITY : static_cast<double>(d);
}

// The clone group of every individual of the matrix, numbered from 0 in the order of each
// group's first individual. Nearest: the connected parts of the graph of pairs within the
// threshold. Average and farthest: clusters joined two at a time, always the closest two
// (cluster distance the mean, or the largest, of their individuals' distances; the first pair in
// the order of the matrix's rows among equals), while that distance lies within the threshold.
// Such clusters never reach beyond a connected part of the graph, so each part is clustered
// alone.
std::vector<uint32_t> CloneGroups(const SimilarityMatrix& m, bool entries_are_distances,
                                  double threshold, CloneLinkage linkage);

}  // namespace velk
