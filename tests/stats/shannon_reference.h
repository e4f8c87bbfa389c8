// The straightforward bootstrap of Shannon's index, step by step as the procedure reads: copy
// the drawn loci, replace the missing cells, copy without the monomorphic loci, count the
// frequencies, take the index. The tests and the benchmark hold BootstrapShannon against it.
// It draws its loci from a ReplicateRandom seeded like BootstrapShannon's, so both see the same
// loci; the replacement of missing cells draws from a second generator.
#pragma once

#include <optional>
#include <vector>

#include "core/filter.h"
#include "stats/frequencies.h"
#include "stats/resample.h"
#include "stats/shannon.h"

namespace velk::testing {

inline std::optional<BootstrapResult> ReferenceBootstrapShannon(
    const MatrixView& m, const BootstrapSettings& s, Random& rng, Reporter& reporter,
    std::vector<ReplicateTrace>* trace = nullptr) {
  if (s.replicates < 2) {
    reporter.Error("BsShannon: Only single run selected performed");
    return std::nullopt;
  }
  ReplicateRandom loci(rng.Next());
  Random fill;
  fill.Seed(rng.Next());
  std::vector<uint8_t> resampled, replaced;
  BootstrapResult r;
  long double sum = 0, sum_sq = 0;
  for (; r.done < s.replicates; ++r.done) {
    ResampleLoci(m, resampled, loci);
    MatrixView view = ViewOf(resampled, m.n, m.L);
    if (s.replace_missing) {
      ReplaceMissing(resampled, replaced, s.presence_fraction, fill);
      view = ViewOf(replaced, m.n, m.L);
    }
    const auto kept = RemoveMonomorphicCopy(view, reporter);
    if (!kept) return std::nullopt;
    const auto p = LocusFrequencies(kept->View(), s.frequency_mode, reporter);
    if (!p) return std::nullopt;
    // Without presences the frequencies of mode 0 are NaN and add nothing: the index is 0.
    const long double index = s.factor * ShannonIndex(*p);
    const uint64_t presences = CountPresences(kept->View());
    r.empty += presences == 0;
    sum += index;
    sum_sq += index * index;
    if (trace) trace->push_back({kept->L, presences, index});
  }
  const long double done = r.done;
  r.mean = sum / done;
  r.variance = (sum_sq - done * r.mean * r.mean) / (done - 1);
  if (r.variance < 0) r.variance = 0;
  return r;
}

}  // namespace velk::testing
