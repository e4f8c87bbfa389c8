/*
 * Runs neighbour joining over a packed distance triangle. The first round reads the input and
 * later rounds read the reduced copy in current_. Each round recomputes the divergences, picks the
 * pair with the smallest criterion, writes both into the node table under a new internal node, and
 * shrinks the matrix by one. Leaves carry identifiers 1..n and joined clusters n+1 upwards;
 * entry_ids_ tracks which identifiers each position holds.
 */
#include "trees/nj.h"

#include <limits>
#include <stdexcept>

#include "stats/simmatrix.h"
#include "trees/upgma.h"

namespace velk {

long double TDistCluster::Dist(uint32_t i, uint32_t j) const {
  const size_t k = TriangleIndex(i, j);
  return first_step_ == 2 ? (*input)[k] : current_[k];
}

// The diagonal entry (k,k) carries the identifier of the cluster at position k in its first
// member.
uint32_t TDistCluster::IdAt(uint32_t k) const { return entry_ids_[TriangleIndex(k, k)].first; }

void TDistCluster::SetUpEntryIds() {
  entry_ids_.resize(TriangleSize(n));
  for (uint32_t i = 1; i <= n; ++i)
    for (uint32_t j = 1; j <= i; ++j) entry_ids_[TriangleIndex(i, j)] = {i, j};
}

long double TDistCluster::Divergence(uint32_t i) const {
  long double r = 0;
  for (uint32_t k = 1; k <= m_; ++k) r += Dist(i, k);
  return r;
}

void TDistCluster::Divergences() {
  divergences_.assign(m_ + 1, 0);
  for (uint32_t i = 1; i <= m_; ++i) divergences_[i] = Divergence(i);
}

// Minimises (m-2)d(i,j) - r_i - r_j. The strict < keeps the first minimum in scan order, with a <
// b. When every criterion is NaN no comparison succeeds, so false is returned.
bool TDistCluster::FindPair(uint32_t& a, uint32_t& b) const {
  if (m_ == 2) {
    a = 1;
    b = 2;
    return true;
  }
  const long double factor = static_cast<long double>(m_) - 2;
  long double best = std::numeric_limits<long double>::max();
  bool found = false;
  for (uint32_t i = 1; i <= m_; ++i) {
    for (uint32_t j = 1; j < i; ++j) {
      const long double q = factor * Dist(i, j) - divergences_[i] - divergences_[j];
      if (q < best) {
        best = q;
        a = j;
        b = i;
        found = true;
      }
    }
  }
  return found;
}

// Example with m=3, d=4, r_a=10, r_b=6: la=(4+10-6)/2=4 and lb=(4+6-10)/2=0. With two clusters
// left the divisor 2m-4 would be zero, hence the even split.
void TDistCluster::BranchLengths(uint32_t a, uint32_t b, long double& la, long double& lb) const {
  const long double d = Dist(a, b);
  if (m_ == 2) {
    la = lb = d / 2;
    return;
  }
  const long double factor = static_cast<long double>(m_) - 2;
  const long double divisor = 2 * static_cast<long double>(m_) - 4;
  la = (factor * d + divergences_[a] - divergences_[b]) / divisor;
  lb = (factor * d + divergences_[b] - divergences_[a]) / divisor;
}

bool TDistCluster::JoinOTU(uint32_t id, long double length, uint16_t parent, Reporter& reporter) {
  if (id <= n) {
    nodes.Add(LeafLabel(labels, id), length, parent, 0);
    return true;
  }
  // An internal cluster's node was created with the pending parent, so finding any other parent
  // means it was already joined.
  TreeNode& node = nodes[node_of_id_[id]];
  if (node.parent != kPendingParent) {
    reporter.Error(kJoinOTUError);
    return false;
  }
  node.label = kJoinedNodeLabel;
  node.length = length;
  node.parent = parent;
  return true;
}

void TDistCluster::NewInternalNode() {
  const uint16_t number = nodes.Add(kNewNodeLabel, 0, kPendingParent, 2);
  node_of_id_[++id_counter_] = number;
}

bool TDistCluster::Join(uint32_t a, uint32_t b, long double la, long double lb,
                        Reporter& reporter) {
  const uint32_t ia = IdAt(a), ib = IdAt(b);
  const size_t leaves = (ia <= n) + (ib <= n);
  // Leaves are appended before the parent node, so the parent's number is the count plus the new
  // leaves plus one. With 5 nodes and two leaves, the leaves become 6 and 7 and the parent 8.
  const auto parent = static_cast<uint16_t>(nodes.Count() + leaves + 1);
  if (!JoinOTU(ia, la, parent, reporter) || !JoinOTU(ib, lb, parent, reporter)) return false;
  NewInternalNode();
  node_count = static_cast<int32_t>(nodes.Count());
  return true;
}

void TDistCluster::Reduce(uint32_t a, uint32_t b) {
  const uint32_t next_m = m_ - 1;
  std::vector<long double> next(TriangleSize(static_cast<uint16_t>(next_m)));
  std::vector<std::pair<uint32_t, uint32_t>> next_ids(next.size());
  size_t k = 0;
  for (uint32_t i = 1; i <= m_; ++i) {
    if (i == a || i == b) continue;
    for (uint32_t j = 1; j <= i; ++j) {
      if (j == a || j == b) continue;
      next[k] = Dist(i, j);
      next_ids[k++] = entry_ids_[TriangleIndex(i, j)];
    }
  }
  // Join must run first, because NewInternalNode has just advanced the counter to the joined
  // cluster's identifier.
  const uint32_t new_id = static_cast<uint32_t>(id_counter_);
  const long double dab = Dist(a, b);
  for (uint32_t j = 1; j <= m_; ++j) {
    if (j == a || j == b) continue;
    // Example: d(j,a)=5, d(j,b)=3 and d(a,b)=4 give (5+3-4)/2=2.
    next[k] = (Dist(j, a) + Dist(j, b) - dab) / 2;
    next_ids[k++] = {new_id, IdAt(j)};
  }
  next[k] = 0;
  next_ids[k] = {new_id, new_id};
  current_ = std::move(next);
  entry_ids_ = std::move(next_ids);
  // From here on Dist reads current_ instead of the input.
  first_step_ = 0;
  m_ = next_m;
}

void TDistCluster::LastNode() {
  // The internal node added by the final join is the last node and still has the pending parent;
  // it becomes the root.
  TreeNode& root = nodes[static_cast<unsigned>(nodes.Count())];
  root.label = kRootLabel;
  root.length = 0;
  root.parent = 0;
}

bool TDistCluster::Run(Reporter& reporter) {
  nodes.Clear();
  node_count = 0;
  if (n < 2) {
    reporter.Error(kTooFewForTree);
    return false;
  }
  if (n > kMaxTreeIndividuals) {
    reporter.Error(TooManyForTreeMessage());
    return false;
  }
  if (input == nullptr || input->size() != TriangleSize(n))
    throw std::invalid_argument("TDistCluster: the input does not hold n(n+1)/2 distances");

  m_ = n;
  entries_ = static_cast<int32_t>(TriangleSize(n));
  first_step_ = 2;
  current_.clear();
  id_counter_ = n;
  // Identifiers reach 2n-1 (n leaves, n-1 joins), so 2n+1 slots cover them with index 0 unused.
  node_of_id_.assign(2 * static_cast<size_t>(n) + 1, 0);
  SetUpEntryIds();
  while (m_ > 1) {
    Divergences();
    uint32_t a = 0, b = 0;
    if (!FindPair(a, b)) {
      reporter.Error(kNoNJPairError);
      return false;
    }
    long double la = 0, lb = 0;
    BranchLengths(a, b, la, lb);
    if (!Join(a, b, la, lb, reporter)) return false;
    Reduce(a, b);
  }
  LastNode();
  return true;
}

}  // namespace velk
