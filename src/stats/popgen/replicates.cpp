/*
 * Pairs replicate labels with the individuals they repeat, then counts how often each pair's two
 * members disagree in a matrix. A replicate's individual is found by removing the suffix and
 * looking up the remaining name. Both pairing functions look names up through FirstPositions, so a
 * repeated label always resolves to its earliest position. CountReplicateMismatches takes the
 * pairs they produce.
 */
#include "stats/popgen/replicates.h"

#include <unordered_map>

namespace velk {

namespace {

// The first position of every label.
std::unordered_map<std::string, uint32_t> FirstPositions(const LabelList& labels) {
  std::unordered_map<std::string, uint32_t> first;
  // emplace keeps the first entry for a key, so labels {"A","B","A"} map "A" to 0.
  for (uint32_t i = 0; i < labels.size(); ++i) first.emplace(labels[i], i);
  return first;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  // The strict > means a label equal to the suffix is never a replicate, since removing the suffix
  // would leave an empty name.
  return s.size() > suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

ReplicatePairing PairBySuffix(const LabelList& labels, const std::string& suffix) {
  ReplicatePairing out;
  if (suffix.empty()) return out;
  const auto first = FirstPositions(labels);
  for (uint32_t i = 0; i < labels.size(); ++i) {
    if (!EndsWith(labels[i], suffix)) continue;
    // With suffix "_r", label "A_r" looks up "A".
    const auto it = first.find(labels[i].substr(0, labels[i].size() - suffix.size()));
    if (it == first.end())
      out.unpaired.push_back(labels[i]);
    else
      out.pairs.push_back({i, it->second});
  }
  return out;
}

ReplicatePairing PairByMembers(const LabelList& labels, const std::vector<std::string>& replicates,
                               const std::string& suffix) {
  ReplicatePairing out;
  const auto first = FirstPositions(labels);
  std::vector<bool> is_replicate(labels.size(), false);
  for (const auto& name : replicates) {
    const auto it = first.find(name);
    // Only the first position of each member's label is marked, so later duplicates of that label
    // are never treated as replicates.
    if (it != first.end()) is_replicate[it->second] = true;
  }
  for (uint32_t i = 0; i < labels.size(); ++i) {
    if (!is_replicate[i]) continue;
    const std::string& name = labels[i];
    const auto it = suffix.empty() || !EndsWith(name, suffix)
                        ? first.end()
                        : first.find(name.substr(0, name.size() - suffix.size()));
    if (it == first.end())
      out.unpaired.push_back(name);
    else
      out.pairs.push_back({i, it->second});
  }
  return out;
}

ReplicateCounts CountReplicateMismatches(const MatrixView& m,
                                         const std::vector<ReplicatePair>& pairs) {
  ReplicateCounts c;
  c.locus_mismatches.assign(m.L, 0);
  c.locus_compared.assign(m.L, 0);
  c.pair_mismatches.assign(pairs.size(), 0);
  c.pair_compared.assign(pairs.size(), 0);
  // m.Locus takes loci numbered from 1, while the counts are stored from index 0.
  for (uint32_t l = 1; l <= m.L; ++l) {
    const uint8_t* locus = m.Locus(l);
    for (size_t k = 0; k < pairs.size(); ++k) {
      const uint8_t a = locus[pairs[k].replicate], b = locus[pairs[k].individual];
      if (a > 1 || b > 1) continue;  // missing in one of them
      ++c.locus_compared[l - 1];
      ++c.pair_compared[k];
      if (a != b) {
        ++c.locus_mismatches[l - 1];
        ++c.pair_mismatches[k];
      }
    }
  }
  // The totals are uint64_t, so adding up the uint32_t per-locus counts cannot wrap.
  for (uint32_t l = 0; l < m.L; ++l) {
    c.mismatches += c.locus_mismatches[l];
    c.compared += c.locus_compared[l];
  }
  return c;
}

}  // namespace velk
