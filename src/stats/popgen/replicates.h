// Error rates from replicated samples: the pairing of replicates with the individuals they
// repeat, and the mismatch error rate per locus over the pairs scored in both (Bonin et al. 2004).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/matrix_view.h"
#include "util/labels.h"

namespace velk {

// A replicate and the individual it repeats, as positions (from 0) in the label list.
struct ReplicatePair {
  uint32_t replicate = 0;
  uint32_t individual = 0;
  bool operator==(const ReplicatePair&) const = default;
};

struct ReplicatePairing {
  std::vector<ReplicatePair> pairs;  // in the order of the replicates
  // Replicates whose individual (the name without the suffix) is not among the labels.
  std::vector<std::string> unpaired;
};

// Every label that ends with `suffix` (and is longer than it) is a replicate of the first label
// equal to it without the suffix. An empty suffix pairs nothing.
ReplicatePairing PairBySuffix(const LabelList& labels, const std::string& suffix);

// Every label among `replicates` (the members of the replicates group; names of no label are
// passed over) is a replicate of the first label equal to it without `suffix`. A member that
// does not end with the suffix, or whose name without it is no label, is unpaired.
ReplicatePairing PairByMembers(const LabelList& labels, const std::vector<std::string>& replicates,
                               const std::string& suffix);

// Counts of the comparisons of replicate pairs: per locus, per pair and in all. A comparison is a
// pair scored (0 or 1) in both members at a locus; a mismatch, one with 1 in one and 0 in the
// other.
struct ReplicateCounts {
  std::vector<uint32_t> locus_mismatches, locus_compared;  // per locus
  std::vector<uint32_t> pair_mismatches, pair_compared;    // per pair
  uint64_t mismatches = 0, compared = 0;
};

ReplicateCounts CountReplicateMismatches(const MatrixView& m,
                                         const std::vector<ReplicatePair>& pairs);

// Mismatches / comparisons: the error rate of a locus, a pair or the whole; -1 when nothing was
// compared.
inline long double ErrorRate(uint64_t mismatches, uint64_t compared) {
  return compared == 0 ? -1.0L
                       : static_cast<long double>(mismatches) / static_cast<long double>(compared);
}

}  // namespace velk
