#include "trees/replicates.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "stats/average.h"
#include "stats/pair_counts.h"
#include "stats/similarity.h"
#include "trees/newick.h"
#include "trees/upgma.h"
#include "util/threads.h"

namespace velk {

namespace {

uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Keeps what computation code reports while a replicate runs off the window's thread.
class BufferReporter : public Reporter {
 public:
  explicit BufferReporter(std::vector<std::string>& errors) : errors_(errors) {}
  void Error(const std::string& text) override { errors_.push_back(text); }
  Answer Ask(const std::string& text, const std::string&, Buttons) override {
    errors_.push_back(text);
    return Answer::OK;
  }

 private:
  std::vector<std::string>& errors_;
};

// One thread's working buffers, kept for the whole series.
struct Worker {
  std::vector<uint32_t> loci;
  SimilarityMatrix sim, min, max, mean, variance;
  UPGMAWorkspace workspace;
  NodeTable nodes;
};

std::string Block(const SimilarityMatrix& m, const LabelList& labels, const std::string& title) {
  std::ostringstream out;
  WriteSimilarityMatrix(out, m, labels, title);
  return out.str();
}

class Series {
 public:
  Series(const MatrixView& data, const LabelList& labels, const SeriesSettings& s)
      : data_(data), labels_(labels), s_(s), n_(static_cast<uint16_t>(data.n)) {}

  // The data's own minimum and maximum, shared by every replicate of the multiple series.
  bool Prepare(std::vector<std::string>& errors) {
    if (s_.kind != SeriesKind::MultipleAverage) return true;
    BufferReporter reporter(errors);
    const PackedBands packed(data_.cells, n_, data_.L);
    min_ = SimilarityMatrix(n_);
    max_ = SimilarityMatrix(n_);
    return ComputeMinimumMatrix(packed, s_.coefficient, s_.neili_r, min_, reporter) &&
           ComputeMaximumMatrix(packed, s_.coefficient, s_.neili_r, max_, reporter);
  }

  // `poll` is asked now and then while averages are drawn; false abandons the replicate.
  void Compute(uint32_t i, Worker& w, ReplicateOutput& out, const ProgressFn& poll) const {
    out = ReplicateOutput();
    BufferReporter reporter(out.errors);
    Random rng;
    rng.Seed(ReplicateSeed(s_.seed, i));
    const SimilarityMatrix* tree_of = nullptr;
    const uint32_t count = TriangleSize(n_);
    switch (s_.kind) {
      case SeriesKind::BootstrapStandard: {
        const PackedBands packed = Resampled(w, rng);
        if (w.sim.n != n_) w.sim = SimilarityMatrix(n_);
        // The series already runs a replicate per thread: the fill stays on this one.
        if (!ComputeStandardMatrix(packed, s_.coefficient, s_.neili_r, w.sim, reporter, 1)) return;
        if (s_.save_matrices) out.matrix_block = Block(w.sim, labels_, s_.matrix_title(i));
        tree_of = &w.sim;
        break;
      }
      case SeriesKind::MultipleAverage:
        if (!DrawAverageMatrix(min_, max_, count, s_.jc, rng, w.mean, w.variance, poll))
          return Abandon(out);
        tree_of = &w.mean;
        break;
      case SeriesKind::BootstrapAverage: {
        const PackedBands packed = Resampled(w, rng);
        if (w.min.n != n_) w.min = SimilarityMatrix(n_);
        if (w.max.n != n_) w.max = SimilarityMatrix(n_);
        if (!ComputeMinimumMatrix(packed, s_.coefficient, s_.neili_r, w.min, reporter, 1) ||
            !ComputeMaximumMatrix(packed, s_.coefficient, s_.neili_r, w.max, reporter, 1))
          return;
        const bool drawn =
            s_.save_matrices
                ? DrawAverageMatrix(w.min, w.max, count, s_.jc, rng, w.mean, w.variance, poll)
                : DrawAverageMatrix(w.min, w.max, count, s_.jc, rng, w.mean, poll);
        if (!drawn) return Abandon(out);
        tree_of = &w.mean;
        break;
      }
    }
    if (s_.kind != SeriesKind::BootstrapStandard && s_.save_matrices) {
      out.matrix_block = Block(w.mean, labels_, s_.matrix_title(i));
      out.variance_block = Block(w.variance, labels_, s_.variance_title(i));
    }
    // A standard matrix of Jaccard, Dice or SMC holds quotients of counts: exact ties.
    const EntryKind entries = s_.kind == SeriesKind::BootstrapStandard && s_.coefficient != kNeiLi
                                  ? EntryKind::CountQuotients
                                  : EntryKind::Measured;
    if (!UPGMAOfSimilarities(*tree_of, w.nodes, n_, labels_, reporter, &w.workspace, entries))
      return;
    std::optional<std::string> text = NewickText(w.nodes, Str20(s_.tree_name(i)), reporter);
    if (!text) return;
    out.tree = std::move(*text);
    out.ok = true;
  }

 private:
  static void Abandon(ReplicateOutput& out) {
    out = ReplicateOutput();
    out.stopped = true;
  }
  PackedBands Resampled(Worker& w, Random& rng) const {
    DrawLoci(data_.L, rng, w.loci);
    return PackedBands(data_.cells, n_, w.loci.data(), data_.L);
  }

  const MatrixView data_;
  const LabelList& labels_;
  const SeriesSettings& s_;
  const uint16_t n_;
  SimilarityMatrix min_, max_;
};

}  // namespace

uint64_t ReplicateSeed(uint64_t series_seed, uint32_t i) {
  return Mix(Mix(series_seed) + 0x9e3779b97f4a7c15ULL * i);
}

void DrawLoci(uint32_t L, Random& rng, std::vector<uint32_t>& loci) {
  loci.resize(L);
  for (uint32_t a = 0; a < L; ++a) loci[a] = static_cast<uint32_t>(rng.UniformInt(L));
}

SeriesResult RunTreeSeries(const MatrixView& data, const LabelList& labels,
                           const SeriesSettings& settings, const ReplicateSink& sink,
                           const SeriesProgress& progress) {
  SeriesResult result;
  Series series(data, labels, settings);
  {
    ReplicateOutput out;
    if (!series.Prepare(out.errors)) {
      sink(1, out);
      result.failed = true;
      return result;
    }
  }
  const unsigned threads = std::max(1u, settings.threads);
  std::vector<std::unique_ptr<Worker>> workers;
  for (unsigned t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>());
  // A batch gives every thread a few replicates between two progress reports; saved matrix
  // blocks are held until written, so then a batch is one replicate a thread.
  // Average replicates are long already (JC draws an entry): one each, for frequent progress.
  const bool small = !settings.save_matrices && settings.kind == SeriesKind::BootstrapStandard;
  const uint32_t per_thread = small && threads > 1 ? 4 : 1;
  const uint32_t batch = threads * per_thread;
  std::vector<ReplicateOutput> outputs(batch);

  // The calling thread reports progress now and then while it draws averages too, so a
  // replicate of many draws can be cancelled; the other threads then stop at their next poll.
  std::atomic<bool> stop{false};
  auto last_report = std::chrono::steady_clock::now();
  const ProgressFn own = [&](uint64_t, uint64_t) {
    if (stop.load(std::memory_order_relaxed)) return false;
    if (!progress) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_report < std::chrono::milliseconds(100)) return true;
    last_report = now;
    if (progress(result.done, settings.runs)) return true;
    stop.store(true, std::memory_order_relaxed);
    return false;
  };
  const ProgressFn others = [&](uint64_t, uint64_t) {
    return !stop.load(std::memory_order_relaxed);
  };

  for (uint32_t start = 1; start <= settings.runs;) {
    const uint32_t end =
        std::min<uint64_t>(static_cast<uint64_t>(start) + batch - 1, settings.runs);
    const uint32_t size = end - start + 1;
    auto work = [&](unsigned t) {
      for (uint32_t k = t; k < size; k += threads)
        series.Compute(start + k, *workers[t], outputs[k], t == 0 ? own : others);
    };
    if (threads == 1 || size == 1) {
      work(0);
    } else {
      // Each thread runs whole replicates: nothing inside them splits further.
      // A helper's exception comes back here once every share has ended.
      RunShares(std::min(threads, size), [&](unsigned t) {
        const WorkerScope scope;
        work(t);
      });
    }
    for (uint32_t k = 0; k < size; ++k) {
      if (outputs[k].stopped) {
        result.cancelled = true;
        return result;
      }
      const bool ok = outputs[k].ok;
      if (!sink(start + k, outputs[k]) || !ok) {
        result.failed = true;
        return result;
      }
      ++result.done;
    }
    start = end + 1;
    if (progress && !progress(result.done, settings.runs)) {
      result.cancelled = result.done < settings.runs;
      return result;
    }
    last_report = std::chrono::steady_clock::now();
  }
  return result;
}

}  // namespace velk
