// Replicate tree series: UPGMA trees of bootstrapped standard matrices, of average matrices
// drawn between the minimum and maximum similarities, or of both, one tree line per replicate.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/matrix_view.h"
#include "stats/simmatrix.h"
#include "util/labels.h"
#include "util/random.h"

namespace velk {

enum class SeriesKind {
  BootstrapStandard,  // loci resampled, standard matrix
  MultipleAverage,    // average matrix of JC draws between the data's minimum and maximum
  BootstrapAverage,   // loci resampled, then the average matrix of the replicate
};

struct SeriesSettings {
  SeriesKind kind = SeriesKind::BootstrapStandard;
  uint32_t runs = 0;        // BS or TR
  uint32_t jc = 100;        // draws per entry of an average matrix
  uint8_t coefficient = 0;  // 0 Jaccard ... 3 Nei-Li
  double neili_r = 6.0;
  bool save_matrices = false;  // give each replicate's matrix blocks as text
  uint64_t seed = 0;           // the series seed; replicate i draws from ReplicateSeed(seed, i)
  unsigned threads = 1;        // at least 1
  // The tree name of replicate i (from 1), before it is cut to 20 characters.
  std::function<std::string(uint32_t)> tree_name;
  // The titles of the matrix blocks of replicate i: the first block (standard or mean) and,
  // for the average kinds, the variance block.
  std::function<std::string(uint32_t)> matrix_title;
  std::function<std::string(uint32_t)> variance_title;
};

// What one replicate gives, in the order its lines are to be written.
struct ReplicateOutput {
  std::string tree;                 // the tree text without NUL and line end; empty when failed
  std::string matrix_block;         // when saving: the standard or mean matrix block
  std::string variance_block;       // when saving an average kind: the variance block
  std::vector<std::string> errors;  // messages met while computing it, in order
  bool ok = false;
  bool stopped = false;  // abandoned by a cancel while its averages were drawn
};

// The stream of replicate i (from 1) of a series: a seed mixed from the series seed and i, so
// replicates can be computed in any order, on any number of threads or machines.
uint64_t ReplicateSeed(uint64_t series_seed, uint32_t i);

// The loci of a bootstrap replicate: L draws with replacement (locus numbers from 0), in the
// order ResampleLoci draws them from the same generator.
void DrawLoci(uint32_t L, Random& rng, std::vector<uint32_t>& loci);

// Takes replicate i's output, in replicate order on the calling thread; false stops the series.
using ReplicateSink = std::function<bool(uint32_t i, ReplicateOutput& out)>;
// Progress (done, total); false stops the series.
using SeriesProgress = std::function<bool(uint64_t done, uint64_t total)>;

struct SeriesResult {
  uint32_t done = 0;       // replicates handed to the sink
  bool cancelled = false;  // stopped by the progress callback
  bool failed = false;     // stopped because a replicate failed or the sink refused
};

// Runs the series over the data (individuals n >= 2). Replicates are computed in batches on
// `threads` threads, each with its own working buffers (packed bands, matrices, the UPGMA
// workspace, a node table) reused from replicate to replicate, and handed to the sink in order,
// so the output does not depend on the number of threads. A replicate whose tree fails is handed
// over with its errors and ends the series. Progress is reported after every batch and, while
// averages are drawn, about every 100 ms from within a replicate (same `done`), so a series of
// long replicates can be cancelled without waiting for the batch. `labels` are the individuals'
// labels.
SeriesResult RunTreeSeries(const MatrixView& data, const LabelList& labels,
                           const SeriesSettings& settings, const ReplicateSink& sink,
                           const SeriesProgress& progress = {});

}  // namespace velk
