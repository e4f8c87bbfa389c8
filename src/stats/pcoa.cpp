#include "stats/pcoa.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "stats/block_krylov.h"
#include "stats/panel_product.h"
#include "stats/similarity.h"
#include "util/format.h"
#include "util/threads.h"

namespace velk {

namespace {

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Below this size the full solver is faster than setting up Lanczos, and always exact.
constexpr uint16_t kFullSolverLimit = 200;

struct Eigenpairs {
  Eigen::VectorXd values;   // largest first
  Eigen::MatrixXd vectors;  // one column per value
  double smallest = 0;      // the smallest eigenvalue, or an upper bound when not exact
  bool smallest_exact = true;
};

// Reads the lower triangle of b only.
Eigenpairs FullSolve(const Eigen::Map<const RowMatrix>& b, int k) {
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver{Eigen::MatrixXd(b)};
  const Eigen::VectorXd& all = solver.eigenvalues();  // increasing
  const int n = static_cast<int>(all.size());
  Eigenpairs e;
  e.values.resize(k);
  e.vectors.resize(n, k);
  for (int a = 0; a < k; ++a) {
    e.values[a] = all[n - 1 - a];
    e.vectors.col(a) = solver.eigenvectors().col(n - 1 - a);
  }
  e.smallest = all[0];
  return e;
}

// The leading pairs from a block Krylov solver, products with B's packed lower triangle on all
// threads.
std::optional<Eigenpairs> KrylovSolve(const double* packed, Eigen::Index n, int k) {
  const unsigned threads = DefaultThreads();
  // Bands of rows of the triangle with about equal areas, a fixed number of them, each adding into
  // its own copy of y; the copies add up in band order, so the threads never change the result.
  constexpr size_t kBands = 8;
  const std::vector<size_t> band_start = TriangleBands(static_cast<size_t>(n), kBands);
  std::vector<double> panel_x;
  std::vector<std::vector<double>> panel_y(kBands);
  const BlockProduct product = [&](const Eigen::MatrixXd& x, Eigen::MatrixXd& y) {
    y.resize(n, x.cols());
    // Panels of 16 columns, row-major, the last padded with zeros.
    for (Eigen::Index c0 = 0; c0 < x.cols(); c0 += kPanelWidth) {
      const Eigen::Index width = std::min<Eigen::Index>(kPanelWidth, x.cols() - c0);
      panel_x.assign(n * kPanelWidth, 0.0);
      for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index c = 0; c < width; ++c) panel_x[i * kPanelWidth + c] = x(i, c0 + c);
      ParallelFor(kBands, threads, [&](size_t band) {
        panel_y[band].assign(n * kPanelWidth, 0.0);
        LowerPanelProduct(packed, panel_x.data(), panel_y[band].data(), band_start[band],
                          band_start[band + 1]);
      });
      for (size_t band = 1; band < kBands; ++band)
        for (size_t e = 0; e < panel_x.size(); ++e) panel_y[0][e] += panel_y[band][e];
      for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index c = 0; c < width; ++c) y(i, c0 + c) = panel_y[0][i * kPanelWidth + c];
    }
  };
  KrylovOptions options;
  options.centred = true;
  options.threads = threads;

  const auto e = ExtremeEigenpairs(static_cast<int>(n), k, product, options);
  if (!e) return std::nullopt;
  return Eigenpairs{e->values, e->vectors, e->smallest, e->smallest_settled};
}

// Where row i (from 0) of a lower triangle starts: packed rows of i + 1 entries, or the rows of a
// full n x n matrix.
size_t RowStart(size_t i, size_t n, bool packed) { return packed ? i * (i + 1) / 2 : i * n; }

// The lower triangle of B = -1/2 J D^2 J, row-major (row i holds columns 0 .. i), packed or in a
// full n x n matrix whose upper part stays zero. The solvers read only this triangle, and filling
// it row by row from the packed distances writes memory in order, which at n = 5000 is the
// difference between 50 ms and a second of cache misses.
std::vector<double> CentredLower(const SimilarityMatrix& distances, bool packed) {
  const size_t n = distances.n;
  std::vector<double> b(packed ? n * (n + 1) / 2 : n * n, 0.0);
  std::vector<double> row_sum(n, 0.0);
  for (size_t i = 1; i <= n; ++i) {
    const long double* entry = distances.v.data() + TriangleIndex(i, 1);
    double* row = b.data() + RowStart(i - 1, n, packed);
    // The diagonal of a distance matrix is zero whatever the triangle holds there.
    for (size_t j = 1; j < i; ++j) {
      const double d = static_cast<double>(entry[j - 1]);
      const double a = -0.5 * d * d;
      row[j - 1] = a;
      row_sum[i - 1] += a;
      row_sum[j - 1] += a;
    }
  }
  double grand = 0;
  for (double& sum : row_sum) {
    grand += sum;
    sum /= static_cast<double>(n);
  }
  grand /= static_cast<double>(n) * n;
  for (size_t i = 0; i < n; ++i) {
    double* row = b.data() + RowStart(i, n, packed);
    for (size_t j = 0; j <= i; ++j) row[j] += grand - row_sum[i] - row_sum[j];
  }
  return b;
}

// Copies the lower triangle of the row-major n x n matrix b onto its upper one, in tiles, so both
// the reads and the writes stay within a few cache lines at a time.
void MirrorLower(std::vector<double>& b, size_t n) {
  constexpr size_t kTile = 64;
  for (size_t i0 = 0; i0 < n; i0 += kTile)
    for (size_t j0 = 0; j0 <= i0; j0 += kTile)
      for (size_t i = i0; i < std::min(n, i0 + kTile); ++i)
        for (size_t j = j0; j < std::min(i, j0 + kTile); ++j) b[j * n + i] = b[i * n + j];
}

// Rounding noise below the printed precision is written as zero, never as "-0.000000000".
double Printed(double x) { return std::abs(x) < 5e-10 ? 0.0 : x; }  // NaN stays NaN

}  // namespace

SimilarityMatrix PcoaDistances(const SimilarityMatrix& s, bool entries_are_distances) {
  return entries_are_distances ? s : DistanceTransform(s);
}

std::vector<double> CentredMatrix(const SimilarityMatrix& distances) {
  std::vector<double> b = CentredLower(distances, false);
  MirrorLower(b, distances.n);
  return b;
}

std::optional<PcoaResult> PrincipalCoordinates(const SimilarityMatrix& distances, uint16_t wanted,
                                               PcoaError& error) {
  error = PcoaError::None;
  const uint16_t n = distances.n;
  if (n < 3) {
    error = PcoaError::TooFew;
    return std::nullopt;
  }
  for (long double x : distances.v) {
    if (!std::isfinite(x)) {
      error = PcoaError::Undefined;
      return std::nullopt;
    }
  }
  const int k = std::min<int>(wanted, n - 1);
  PcoaResult r;
  r.n = n;
  std::optional<Eigenpairs> e;
  if (n > kFullSolverLimit) {
    // Half the memory of a full matrix, and no page of it that the solver never reads.
    const std::vector<double> packed = CentredLower(distances, true);
    for (size_t i = 0; i < n; ++i) r.trace += packed[RowStart(i, n, true) + i];
    e = KrylovSolve(packed.data(), n, k);
  }
  if (!e) {
    const std::vector<double> full = CentredLower(distances, false);
    const Eigen::Map<const RowMatrix> b(full.data(), n, n);
    r.trace = b.trace();
    e = FullSolve(b, k);
  }
  r.smallest = e->smallest;
  r.smallest_exact = e->smallest_exact;

  r.eigenvalues.assign(e->values.data(), e->values.data() + k);
  int positive = 0;
  while (positive < k && r.eigenvalues[positive] > 1e-12 * std::max(1.0, std::abs(r.trace)))
    ++positive;
  r.axes = static_cast<uint16_t>(positive);
  r.coordinates.assign(static_cast<size_t>(n) * positive, 0.0);
  for (int a = 0; a < positive; ++a) {
    const double scale = std::sqrt(r.eigenvalues[a]);
    Eigen::VectorXd v = e->vectors.col(a);
    Eigen::Index largest = 0;
    v.cwiseAbs().maxCoeff(&largest);
    if (v[largest] < 0) v = -v;
    for (int i = 0; i < n; ++i) r.coordinates[static_cast<size_t>(i) * positive + a] = v[i] * scale;
  }
  return r;
}

void WritePcoa(std::ostream& out, const PcoaResult& r, const LabelList& labels,
               const std::string& title) {
  out << title << "\r\n\r\n";
  out << "Axis   Eigenvalue   Explained\r\n";
  for (size_t a = 0; a < r.eigenvalues.size(); ++a) {
    out << PadLeft(IntToText(static_cast<uint32_t>(a + 1)), 4) << ' '
        << RealToTextWD(Printed(r.eigenvalues[a]), 13, 9) << "  "
        << RealToTextWD(r.trace != 0 ? 100 * Printed(r.eigenvalues[a]) / r.trace : 0.0, 5, 2)
        << " %\r\n";
  }
  out << "Sum of all eigenvalues= " << RealToText(Printed(r.trace)) << "\r\n";
  // Both solvers give it; where the bottom of the spectrum did not settle, what is known is a
  // bound.
  out << (r.smallest_exact ? "Smallest eigenvalue= " : "Smallest eigenvalue<= ")
      << RealToText(Printed(r.smallest)) << "\r\n";
  if (r.axes < r.eigenvalues.size())
    out << "Axes without a positive eigenvalue have no coordinates.\r\n";
  out << "\r\n";
  std::string line = "OTU                 ";
  for (uint16_t a = 0; a < r.axes; ++a) line += ' ' + PadLeft("Axis " + IntToText(a + 1u), 13);
  out << line << "\r\n";
  for (size_t i = 0; i < r.n; ++i) {
    line = i < labels.size() ? std::string(labels[i]) : std::string();
    line.resize(20, ' ');
    for (uint16_t a = 0; a < r.axes; ++a) line += ' ' + RealToTextWD(Printed(r.At(i, a)), 13, 9);
    out << line << "\r\n";
  }
  out << "\r\n";
}

}  // namespace velk
