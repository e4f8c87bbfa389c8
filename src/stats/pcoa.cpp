#include "stats/pcoa.h"

#include <Spectra/MatOp/DenseSymMatProd.h>
#include <Spectra/SymEigsSolver.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

#include "stats/similarity.h"
#include "util/format.h"

namespace velk {

namespace {

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Below this size the full solver is faster than setting up Lanczos, and always exact.
constexpr uint16_t kFullSolverLimit = 200;

struct Eigenpairs {
  Eigen::VectorXd values;   // largest first
  Eigen::MatrixXd vectors;  // one column per value
};

// Reads the lower triangle of b only.
Eigenpairs FullSolve(const Eigen::Map<const RowMatrix>& b, int k, double& smallest) {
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
  smallest = all[0];
  return e;
}

std::optional<Eigenpairs> LanczosSolve(const Eigen::Map<const RowMatrix>& b, int k,
                                       double& smallest) {
  using Product = Spectra::DenseSymMatProd<double, Eigen::Lower, Eigen::RowMajor>;
  Product op(b);
  const int n = static_cast<int>(b.rows());
  // A few more pairs than wanted, in a wide subspace: band data give a flat spectrum, where the
  // last wanted axis sits close to the next one and alone would converge slowly.
  const int nev = std::min(n - 1, k + 6);
  const int ncv = std::min(n, std::max(2 * nev + 1, 64));
  Spectra::SymEigsSolver<Product> solver(op, nev, ncv);
  solver.init();
  solver.compute(Spectra::SortRule::LargestAlge, 1000, 1e-10);
  if (solver.info() != Spectra::CompInfo::Successful) return std::nullopt;
  // The other end of the spectrum converges slowly (many small eigenvalues close together) and
  // would cost more than the leading axes: it is left unknown (NaN) on this path.
  smallest = std::numeric_limits<double>::quiet_NaN();
  return Eigenpairs{solver.eigenvalues().head(k), solver.eigenvectors().leftCols(k)};
}

// The lower triangle of B = -1/2 J D^2 J, row-major (row i holds columns 0 .. i; the rest stays
// zero). Both solvers read only this triangle, and filling it row by row from the packed
// distances writes memory in order, which at n = 5000 is the difference between 50 ms and a
// second of cache misses.
std::vector<double> CentredLower(const SimilarityMatrix& distances) {
  const size_t n = distances.n;
  std::vector<double> b(n * n, 0.0);
  std::vector<double> row_sum(n, 0.0);
  for (size_t i = 1; i <= n; ++i) {
    const long double* entry = distances.v.data() + TriangleIndex(i, 1);
    double* row = b.data() + (i - 1) * n;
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
    double* row = b.data() + i * n;
    for (size_t j = 0; j <= i; ++j) row[j] += grand - row_sum[i] - row_sum[j];
  }
  return b;
}

// Rounding noise below the printed precision is written as zero, never as "-0.000000000".
double Printed(double x) { return std::abs(x) < 5e-10 ? 0.0 : x; }  // NaN stays NaN

}  // namespace

SimilarityMatrix PcoaDistances(const SimilarityMatrix& s, bool entries_are_distances) {
  return entries_are_distances ? s : DistanceTransform(s);
}

std::vector<double> CentredMatrix(const SimilarityMatrix& distances) {
  std::vector<double> b = CentredLower(distances);
  const size_t n = distances.n;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < i; ++j) b[j * n + i] = b[i * n + j];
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
  const std::vector<double> centred = CentredLower(distances);
  const Eigen::Map<const RowMatrix> b(centred.data(), n, n);

  PcoaResult r;
  r.n = n;
  r.trace = b.trace();
  std::optional<Eigenpairs> e;
  if (n > kFullSolverLimit) e = LanczosSolve(b, k, r.smallest);
  if (!e) e = FullSolve(b, k, r.smallest);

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
  if (!std::isnan(r.smallest))
    out << "Smallest eigenvalue= " << RealToText(Printed(r.smallest)) << "\r\n";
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
