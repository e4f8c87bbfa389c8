/*
 * For each of the first count entries, draws jc values scaled between the min and max matrices and
 * stores their mean and, on request, their sample variance and standard deviation. The three
 * public overloads differ only in which outputs they ask Draw to fill.
 */
#include "stats/average.h"

#include <cmath>
#include <stdexcept>

namespace velk {

namespace {

// Reshapes and zeroes out only when its shape differs from like; otherwise old values stay until
// overwritten.
void Fit(SimilarityMatrix& out, const SimilarityMatrix& like) {
  if (out.n == like.n && out.v.size() == like.v.size()) return;
  out.n = like.n;
  out.v.assign(like.v.size(), 0.0L);
}

bool Draw(const SimilarityMatrix& min, const SimilarityMatrix& max, size_t count, uint32_t jc,
          Random& rng, SimilarityMatrix& mean, SimilarityMatrix* variance, SimilarityMatrix* stddev,
          const ProgressFn& progress) {
  if (jc == 0) throw std::invalid_argument("DrawAverageMatrix: JC must be at least 1");
  if (count > min.v.size() || count > max.v.size())
    throw std::invalid_argument("DrawAverageMatrix: more entries than the matrices hold");
  Fit(mean, min);
  if (variance) Fit(*variance, min);
  if (stddev) Fit(*stddev, min);
  const long double draws = jc;
  // Reports about every 1% of entries; with fewer than 100 entries, every entry.
  const size_t step = count / 100 > 0 ? count / 100 : 1;
  for (size_t k = 0; k < count; ++k) {
    // On a false from progress the outputs are filled only up to entry k.
    if (progress && k % step == 0 && !progress(k, count)) return false;
    const long double lo = min.v[k];
    const long double hi = max.v[k];
    long double m, var, sd;
    // Fixed or unknown entries draw nothing from rng, so later entries' draws depend on which
    // entries are fixed.
    if (lo == hi || std::isnan(lo) || std::isnan(hi)) {
      m = hi;
      var = 0;
      sd = 0;
    } else {
      const long double width = hi - lo;
      long double sum = 0, squares = 0;
      for (uint32_t d = 0; d < jc; ++d) {
        const long double x = lo + width * static_cast<long double>(rng.UniformReal());
        sum += x;
        squares += x * x;
      }
      m = sum / draws;
      // Sample variance from the running sums: (sum x^2 - jc m^2) / (jc - 1).
      var = (squares - draws * m * m) / (draws - 1);
      sd = std::sqrt(var);
    }
    mean.v[k] = m;
    if (variance) variance->v[k] = var;
    if (stddev) stddev->v[k] = sd;
  }
  // The final report's return value is ignored, as the work is done.
  if (progress) progress(count, count);
  return true;
}

}  // namespace

bool DrawAverageMatrix(const SimilarityMatrix& min, const SimilarityMatrix& max, size_t count,
                       uint32_t jc, Random& rng, SimilarityMatrix& mean,
                       const ProgressFn& progress) {
  return Draw(min, max, count, jc, rng, mean, nullptr, nullptr, progress);
}

bool DrawAverageMatrix(const SimilarityMatrix& min, const SimilarityMatrix& max, size_t count,
                       uint32_t jc, Random& rng, SimilarityMatrix& mean, SimilarityMatrix& variance,
                       const ProgressFn& progress) {
  return Draw(min, max, count, jc, rng, mean, &variance, nullptr, progress);
}

bool DrawAverageMatrix(const SimilarityMatrix& min, const SimilarityMatrix& max, size_t count,
                       uint32_t jc, Random& rng, SimilarityMatrix& mean, SimilarityMatrix& variance,
                       SimilarityMatrix& stddev, const ProgressFn& progress) {
  return Draw(min, max, count, jc, rng, mean, &variance, &stddev, progress);
}

}  // namespace velk
