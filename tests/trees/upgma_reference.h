// The plain multifurcating UPGMA: every step rescans the whole current matrix, lists all minimum
// pairs, builds the first linked set from that list and copies the reduced matrix with its entry
// identifiers. Cubic and obviously faithful; the tests and the benchmark hold the fast
// clustering to it.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "stats/simmatrix.h"
#include "trees/node_table.h"
#include "trees/upgma.h"
#include "util/reporter.h"

namespace velk::reference {

// Clusters the n leaves by rescanning the whole matrix at every step. Each join appends its new
// leaf nodes first and then one inner node, and reparents clusters joined earlier, so the last
// node is the root. Fails with a reported error when n < 2 or when no pair can be found.
inline bool PlainUPGMA(const SimilarityMatrix& distances, NodeTable& nodes, uint16_t n,
                       const LabelList& labels, Reporter& reporter) {
  nodes.Clear();
  if (n < 2) {
    reporter.Error(kTooFewForTree);
    return false;
  }
  using Ids = std::pair<uint32_t, uint32_t>;
  std::vector<long double> cur = distances.v;
  // For every entry, this holds the identifiers of its row and column clusters. Leaves are 1..n,
  // and a joined cluster is n plus its node number. The diagonal entry (k, k) carries slot k's own
  // identifier.
  std::vector<Ids> ids(cur.size());
  for (uint32_t i = 1; i <= n; ++i)
    for (uint32_t j = 1; j <= i; ++j) ids[TriangleIndex(i, j)] = {i, j};
  uint32_t m = n;

  for (;;) {
    // ShortestDist.
    long double d_min = 1000;
    bool found = false;
    for (uint32_t i = 1; i <= m; ++i) {
      for (uint32_t j = 1; j < i; ++j) {
        if (cur[TriangleIndex(i, j)] < d_min) {
          d_min = cur[TriangleIndex(i, j)];
          found = true;
        }
      }
    }
    // No entry is below 1000 here, so none can equal 0. The pair list then comes out empty, and
    // both errors are reported before failing.
    if (!found) {
      reporter.Error(kShortestDistError);
      d_min = 0;
    }

    // All minimum pairs in storage order.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // Storage order is row by row, with columns up to the row, so the pair (3,2) comes before
    // (4,1).
    for (uint32_t i = 1; i <= m; ++i)
      for (uint32_t j = 1; j <= i; ++j)
        if (j != i && cur[TriangleIndex(i, j)] == d_min) pairs.push_back({i, j});
    if (pairs.empty()) {
      reporter.Error(kNothingFoundError);
      return false;
    }
    for (const auto& [i, j] : pairs) {
      if (i == j) {
        reporter.Error(kIllegalPairError);
        return false;
      }
    }

    // FirstLinkedSet.
    std::vector<uint32_t> set = {pairs[0].first, pairs[0].second};
    for (size_t k = 0; k < set.size(); ++k) {
      for (size_t q = 1; q < pairs.size(); ++q) {
        uint32_t other;
        if (pairs[q].first == set[k]) {
          other = pairs[q].second;
        } else if (pairs[q].second == set[k]) {
          other = pairs[q].first;
        } else {
          continue;
        }
        if (std::find(set.begin(), set.end(), other) == set.end()) set.push_back(other);
      }
    }
    const size_t s = set.size();

    // Height.
    long double pair_sum = 0;
    for (size_t a = 0; a < s; ++a)
      for (size_t b = a + 1; b < s; ++b) pair_sum += cur[TriangleIndex(set[a], set[b])];
    const size_t pair_count = s * (s - 1) / 2;
    // The height is half the mean distance among the members. For two members this is d / 2: 0.2
    // gives 0.1.
    const long double h = pair_sum / static_cast<long double>(2 * pair_count);

    // New nodes.
    auto id_of = [&](uint32_t k) { return ids[TriangleIndex(k, k)].first; };
    uint32_t leaves = 0;
    // New leaf nodes are added before the inner node, so the parent's number is the current count
    // plus those leaves plus one. At the first join of three leaves, 0 + 2 + 1 = 3.
    for (uint32_t k : set) leaves += id_of(k) <= n;
    const uint32_t c = static_cast<uint32_t>(nodes.Count());
    const auto parent = static_cast<uint16_t>(c + leaves + 1);
    for (uint32_t k : set) {
      const uint32_t id = id_of(k);
      if (id <= n) {
        nodes.Add(LeafLabel(labels, id), h, parent, 0);
      } else {
        const unsigned node = id - n;
        nodes[node].label = kJoinedNodeLabel;
        // A cluster joined earlier gets the branch from its own height up to h, which can be
        // negative when ties chain.
        nodes[node].length = h - NodeHeight(nodes, node);
        nodes[node].parent = parent;
      }
    }
    // The inner node is added with s children and with length and parent 0. They are set when the
    // node itself joins, or it becomes the root.
    nodes.Add(kNewNodeLabel, 0, 0, static_cast<uint16_t>(s));
    const uint32_t new_id = n + parent;

    // Next matrix.
    auto member = [&](uint32_t k) { return std::find(set.begin(), set.end(), k) != set.end(); };
    // The survivors keep their relative order. The new cluster goes last, and its row holds the
    // plain mean of its distances to the members, not a size-weighted one; its diagonal gets 0 and
    // the new identifier.
    std::vector<long double> next;
    std::vector<Ids> next_ids;
    for (uint32_t i = 1; i <= m; ++i) {
      for (uint32_t j = 1; j <= i; ++j) {
        if (member(i) || member(j)) continue;
        next.push_back(cur[TriangleIndex(i, j)]);
        next_ids.push_back(ids[TriangleIndex(i, j)]);
      }
    }
    for (uint32_t t = 1; t <= m; ++t) {
      if (member(t)) continue;
      long double sum = 0;
      for (uint32_t u : set) sum += cur[TriangleIndex(t, u)];
      next.push_back(sum / static_cast<long double>(s));
      next_ids.push_back({new_id, id_of(t)});
    }
    next.push_back(0);
    next_ids.push_back({new_id, new_id});
    cur = std::move(next);
    ids = std::move(next_ids);
    // Each join removes s slots and adds one, so the loop ends when a single cluster remains.
    m = m - static_cast<uint32_t>(s) + 1;
    if (m == 1) break;
  }

  // The last inner node added is the root: it takes the root label, and its length and parent are
  // zeroed.
  TreeNode& root = nodes[static_cast<unsigned>(nodes.Count())];
  root.label = kRootLabel;
  root.length = 0;
  root.parent = 0;
  return true;
}

// The plain procedure with each entry carried twice: as the long double the clustering makes and
// as its exact rational (none for NaN). The smallest distance and the ties are found on the
// rationals; heights and means are the long doubles, added in the same order as above.
// `exact` holds the rationals of the distances, in the matrix's layout.
inline bool ExactPlainUPGMA(const SimilarityMatrix& distances,
                            const std::vector<std::optional<mpq_class>>& exact, NodeTable& nodes,
                            uint16_t n, const LabelList& labels, Reporter& reporter) {
  nodes.Clear();
  if (n < 2) {
    reporter.Error(kTooFewForTree);
    return false;
  }
  using Ids = std::pair<uint32_t, uint32_t>;
  std::vector<long double> cur = distances.v;
  std::vector<std::optional<mpq_class>> cur_exact = exact;
  std::vector<Ids> ids(cur.size());
  for (uint32_t i = 1; i <= n; ++i)
    for (uint32_t j = 1; j <= i; ++j) ids[TriangleIndex(i, j)] = {i, j};
  uint32_t m = n;

  for (;;) {
    std::optional<mpq_class> d_min;
    for (uint32_t i = 1; i <= m; ++i) {
      for (uint32_t j = 1; j < i; ++j) {
        const auto& e = cur_exact[TriangleIndex(i, j)];
        // Entries without a rational are skipped. The long double must still be below 1000 for an
        // entry to qualify, but the minimum itself is compared on the rationals.
        if (e && cur[TriangleIndex(i, j)] < 1000 && (!d_min || *e < *d_min)) d_min = *e;
      }
    }
    // Here the failure returns at once, with the same two errors as the plain procedure.
    if (!d_min) {
      reporter.Error(kShortestDistError);
      reporter.Error(kNothingFoundError);
      return false;
    }
    // Ties are exact equalities of rationals, so two long doubles that differ can still tie here,
    // and equal long doubles with different rationals do not.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t i = 1; i <= m; ++i)
      for (uint32_t j = 1; j < i; ++j)
        if (cur_exact[TriangleIndex(i, j)] && *cur_exact[TriangleIndex(i, j)] == *d_min)
          pairs.push_back({i, j});

    std::vector<uint32_t> set = {pairs[0].first, pairs[0].second};
    for (size_t k = 0; k < set.size(); ++k) {
      for (size_t q = 1; q < pairs.size(); ++q) {
        uint32_t other;
        if (pairs[q].first == set[k]) {
          other = pairs[q].second;
        } else if (pairs[q].second == set[k]) {
          other = pairs[q].first;
        } else {
          continue;
        }
        if (std::find(set.begin(), set.end(), other) == set.end()) set.push_back(other);
      }
    }
    const size_t s = set.size();

    // The height still comes from the long doubles, summed in member order as in the plain
    // procedure.
    long double pair_sum = 0;
    for (size_t a = 0; a < s; ++a)
      for (size_t b = a + 1; b < s; ++b) pair_sum += cur[TriangleIndex(set[a], set[b])];
    const size_t pair_count = s * (s - 1) / 2;
    const long double h = pair_sum / static_cast<long double>(2 * pair_count);

    auto id_of = [&](uint32_t k) { return ids[TriangleIndex(k, k)].first; };
    uint32_t leaves = 0;
    for (uint32_t k : set) leaves += id_of(k) <= n;
    const uint32_t c = static_cast<uint32_t>(nodes.Count());
    const auto parent = static_cast<uint16_t>(c + leaves + 1);
    for (uint32_t k : set) {
      const uint32_t id = id_of(k);
      if (id <= n) {
        nodes.Add(LeafLabel(labels, id), h, parent, 0);
      } else {
        const unsigned node = id - n;
        nodes[node].label = kJoinedNodeLabel;
        nodes[node].length = h - NodeHeight(nodes, node);
        nodes[node].parent = parent;
      }
    }
    nodes.Add(kNewNodeLabel, 0, 0, static_cast<uint16_t>(s));
    const uint32_t new_id = n + parent;

    auto member = [&](uint32_t k) { return std::find(set.begin(), set.end(), k) != set.end(); };
    std::vector<long double> next;
    std::vector<std::optional<mpq_class>> next_exact;
    std::vector<Ids> next_ids;
    for (uint32_t i = 1; i <= m; ++i) {
      for (uint32_t j = 1; j <= i; ++j) {
        if (member(i) || member(j)) continue;
        next.push_back(cur[TriangleIndex(i, j)]);
        next_exact.push_back(cur_exact[TriangleIndex(i, j)]);
        next_ids.push_back(ids[TriangleIndex(i, j)]);
      }
    }
    for (uint32_t t = 1; t <= m; ++t) {
      if (member(t)) continue;
      long double sum = 0;
      // The exact mean is lost if any member entry lacks a rational; otherwise the sum is divided
      // by s, just as the long double sum is.
      std::optional<mpq_class> exact_sum = mpq_class(0);
      for (uint32_t u : set) {
        sum += cur[TriangleIndex(t, u)];
        const auto& e = cur_exact[TriangleIndex(t, u)];
        if (e && exact_sum)
          *exact_sum += *e;
        else
          exact_sum.reset();
      }
      next.push_back(sum / static_cast<long double>(s));
      if (exact_sum) *exact_sum /= static_cast<unsigned long>(s);
      next_exact.push_back(exact_sum);
      next_ids.push_back({new_id, id_of(t)});
    }
    next.push_back(0);
    // The new diagonal is exactly 0, which keeps the rational list aligned with the long doubles
    // and identifiers.
    next_exact.push_back(mpq_class(0));
    next_ids.push_back({new_id, new_id});
    cur = std::move(next);
    cur_exact = std::move(next_exact);
    ids = std::move(next_ids);
    m = m - static_cast<uint32_t>(s) + 1;
    if (m == 1) break;
  }

  TreeNode& root = nodes[static_cast<unsigned>(nodes.Count())];
  root.label = kRootLabel;
  root.length = 0;
  root.parent = 0;
  return true;
}

}  // namespace velk::reference
