#include "stats/block_krylov.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "util/threads.h"

namespace velk {

namespace {

// The products with the tall basis matrices run in a fixed number of row bands, on as many threads
// as there are, and partial sums add up in band order: the result never depends on the threads.
constexpr size_t kBands = 4;

Eigen::Index BandStart(Eigen::Index n, size_t band) {
  return n * static_cast<Eigen::Index>(band) / static_cast<Eigen::Index>(kBands);
}

// a' b for tall a and b with the same rows.
template <typename A, typename B>
Eigen::MatrixXd InnerProducts(const A& a, const B& b, unsigned threads) {
  const Eigen::Index n = a.rows();
  std::vector<Eigen::MatrixXd> part(kBands);
  ParallelFor(kBands, threads, [&](size_t band) {
    const Eigen::Index first = BandStart(n, band), rows = BandStart(n, band + 1) - first;
    part[band].noalias() = a.middleRows(first, rows).transpose() * b.middleRows(first, rows);
  });
  for (size_t band = 1; band < kBands; ++band) part[0] += part[band];
  return part[0];
}

// out = a c (tall a), or out -= a c when `subtract`.
template <typename A, typename Out>
void TallProduct(const A& a, const Eigen::MatrixXd& c, Out& out, bool subtract, unsigned threads) {
  const Eigen::Index n = a.rows();
  ParallelFor(kBands, threads, [&](size_t band) {
    const Eigen::Index first = BandStart(n, band), rows = BandStart(n, band + 1) - first;
    if (subtract)
      out.middleRows(first, rows).noalias() -= a.middleRows(first, rows) * c;
    else
      out.middleRows(first, rows).noalias() = a.middleRows(first, rows) * c;
  });
}

class KrylovBasis {
 public:
  KrylovBasis(int n, int capacity, bool centred, uint64_t seed, unsigned threads)
      : q_(n, capacity),
        w_(n, capacity),
        t_(capacity, capacity),
        centred_(centred),
        gen_(seed),
        threads_(threads) {}

  int size() const { return m_; }
  auto Q() const { return q_.leftCols(m_); }
  auto W() const { return w_.leftCols(m_); }
  auto T() const { return t_.topLeftCorner(m_, m_); }

  Eigen::MatrixXd Random(int rows, int cols) {
    std::normal_distribution<double> normal;
    Eigen::MatrixXd z(rows, cols);
    for (Eigen::Index i = 0; i < z.size(); ++i) z.data()[i] = normal(gen_);
    return z;
  }

  // Removes the constant vector (when known to be an eigenvector) and the basis from the columns
  // of z; twice, because once leaves what rounding put back. When z is the product of the block
  // last appended, the first pass takes Q' z from Append, which computed it for T already.
  void Project(Eigen::MatrixXd& z, bool z_is_last_product = false) const {
    for (int pass = 0; pass < 2; ++pass) {
      if (centred_) z.rowwise() -= z.colwise().mean();
      if (m_ == 0) continue;
      if (pass == 0 && z_is_last_product && last_inner_.rows() == m_)
        TallProduct(Q(), last_inner_, z, true, threads_);
      else
        TallProduct(Q(), InnerProducts(Q(), z, threads_), z, true, threads_);
    }
  }

  // Makes the columns of z orthonormal, to the basis and to each other. A column the basis and
  // its predecessors (almost) contain is replaced by a random one: the space it would have added
  // is invariant, and the search goes on elsewhere. False when even random columns find no room.
  // z is always the product of the block appended last when Append's Q' z is still kept (not on
  // the first block, nor after a restart).
  bool Orthonormalize(Eigen::MatrixXd& z) {
    Eigen::VectorXd before = z.colwise().norm().transpose();
    Project(z, true);
    for (int c = 0; c < z.cols(); ++c) {
      for (int attempt = 0;; ++attempt) {
        for (int pass = 0; pass < 2; ++pass)
          for (int d = 0; d < c; ++d) z.col(c) -= z.col(d).dot(z.col(c)) * z.col(d);
        const double norm = z.col(c).norm();
        if (norm > 1e-3 * before[c]) {
          z.col(c) /= norm;
          break;
        }
        if (attempt == 4) return false;
        // Much of the column was cancelled: what is left carries relatively more rounding, so it
        // is projected again; when nothing is left, a random column takes its place.
        Eigen::MatrixXd col = norm > 1e-10 * before[c] ? Eigen::MatrixXd(z.col(c))
                                                       : Random(static_cast<int>(z.rows()), 1);
        before[c] = col.norm();
        Project(col);
        z.col(c) = col;
      }
    }
    return true;
  }

  // Appends an orthonormal block z and its product wz, extending T = Q' W.
  void Append(const Eigen::MatrixXd& z, const Eigen::MatrixXd& wz) {
    const int p = static_cast<int>(z.cols());
    q_.middleCols(m_, p) = z;
    w_.middleCols(m_, p) = wz;
    m_ += p;
    // [old Q, z]' wz: the new columns of T, and the first projection of the next block.
    last_inner_ = InnerProducts(Q(), wz, threads_);
    const int old = m_ - p;
    t_.block(0, old, old, p) = last_inner_.topRows(old);
    t_.block(old, 0, p, old) = last_inner_.topRows(old).transpose();
    const Eigen::MatrixXd tz = last_inner_.bottomRows(p);
    t_.block(old, old, p, p) = 0.5 * (tz + tz.transpose());
  }

  // w = W s and q = Q s.
  void Products(const Eigen::MatrixXd& s, Eigen::MatrixXd& w, Eigen::MatrixXd& q) const {
    TallProduct(W(), s, w, false, threads_);
    TallProduct(Q(), s, q, false, threads_);
  }

  // Keeps only the Ritz vectors in the columns of s, whose Ritz values are `values`.
  void Compress(const Eigen::MatrixXd& s, const Eigen::VectorXd& values) {
    const int r = static_cast<int>(s.cols());
    Eigen::MatrixXd q(q_.rows(), r), w(w_.rows(), r);
    Products(s, w, q);
    q_.leftCols(r) = q;
    w_.leftCols(r) = w;
    t_.topLeftCorner(r, r) = values.asDiagonal();
    m_ = r;
    last_inner_.resize(0, 0);
  }

 private:
  Eigen::MatrixXd q_, w_, t_;
  Eigen::MatrixXd last_inner_;  // Q' W of the block appended last
  int m_ = 0;
  bool centred_;
  std::mt19937_64 gen_;
  unsigned threads_;
};

}  // namespace

std::optional<KrylovEigenpairs> ExtremeEigenpairs(int n, int k, const BlockProduct& product,
                                                  const KrylovOptions& options) {
  const int dim = options.centred ? n - 1 : n;
  const int p = options.block;
  const int capacity = std::min(options.max_basis, dim);
  // A restart keeps half the basis: the leading Ritz vectors, and a few from the bottom for the
  // smallest eigenvalue.
  const int keep_bottom = 2;
  const int keep_top = std::max(k + p, (capacity - p) / 2 - keep_bottom);
  if (k < 1 || p < 1 || k + 1 > dim || keep_top + keep_bottom + p > capacity) return std::nullopt;

  KrylovBasis basis(n, capacity, options.centred, options.seed, options.threads);
  Eigen::MatrixXd z = basis.Random(n, p), wz;
  int products = 0, next_check = 0;
  while (true) {
    if (!basis.Orthonormalize(z)) return std::nullopt;
    product(z, wz);
    ++products;
    basis.Append(z, wz);
    const int m = basis.size();

    // Rayleigh-Ritz costs O(m^3) and at a few thousand rows more than a product: while the
    // residuals are far from the tolerance it is skipped for a product or two (they fall by a
    // factor of a few per product), but never at a restart, which needs the Ritz vectors.
    const bool restart = m + p > capacity;
    if (products < next_check && !restart) {
      if (products >= options.max_products) return std::nullopt;
      z = wz;
      continue;
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> ritz(basis.T());
    const Eigen::VectorXd& theta = ritz.eigenvalues();  // increasing
    if (m >= k + 1) {
      // The residuals |A Q s - t Q s| = |W s - t Q s| of the k leading pairs and the bottom one.
      Eigen::MatrixXd s(m, k + 1);
      Eigen::VectorXd t(k + 1);
      for (int a = 0; a < k; ++a) {
        s.col(a) = ritz.eigenvectors().col(m - 1 - a);
        t[a] = theta[m - 1 - a];
      }
      s.col(k) = ritz.eigenvectors().col(0);
      t[k] = theta[0];
      Eigen::MatrixXd residual(n, k + 1), ritz_vectors(n, k + 1);
      basis.Products(s, residual, ritz_vectors);
      residual -= ritz_vectors * t.asDiagonal();
      const double scale = std::max(std::abs(theta[0]), std::abs(theta[m - 1]));
      const Eigen::ArrayXd settled =
          residual.colwise().norm().transpose().array() / std::max(scale, 1e-300);
      if ((settled.head(k) <= options.tolerance).all()) {
        KrylovEigenpairs r;
        r.products = products;
        r.values = t.head(k);
        r.vectors = ritz_vectors.leftCols(k);
        r.smallest = t[k];
        r.smallest_settled = settled[k] <= options.tolerance;
        if (options.centred) {
          // The constant vector's 0 takes its place among the leading values.
          r.smallest = std::min(r.smallest, 0.0);
          int at = 0;
          while (at < k && r.values[at] > 0) ++at;
          if (at < k) {
            for (int a = k - 1; a > at; --a) {
              r.values[a] = r.values[a - 1];
              r.vectors.col(a) = r.vectors.col(a - 1);
            }
            r.values[at] = 0;
            r.vectors.col(at).setConstant(1.0 / std::sqrt(static_cast<double>(n)));
          }
        }
        return r;
      }
      const double worst = settled.head(k).maxCoeff() / options.tolerance;
      next_check = products + (worst > 1e5 ? 3 : worst > 1e2 ? 2 : 1);
    }
    if (products >= options.max_products) return std::nullopt;

    z = wz;  // the next Krylov block
    if (restart) {
      // Thick restart: the next block is made orthogonal to the whole basis before it shrinks.
      basis.Project(z, true);
      Eigen::MatrixXd s(m, keep_top + keep_bottom);
      Eigen::VectorXd t(keep_top + keep_bottom);
      s.leftCols(keep_bottom) = ritz.eigenvectors().leftCols(keep_bottom);
      t.head(keep_bottom) = theta.head(keep_bottom);
      s.rightCols(keep_top) = ritz.eigenvectors().rightCols(keep_top);
      t.tail(keep_top) = theta.tail(keep_top);
      basis.Compress(s, t);
    }
  }
}

}  // namespace velk
