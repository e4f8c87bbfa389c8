#include "stats/similarity.h"

#include <atomic>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <memory>

#include "stats/matrix_text.h"
#include "stats/quotients.h"
#include "util/format.h"

namespace velk {

std::string CoefficientName(uint8_t coefficient) {
  switch (coefficient) {
    case kJaccard:
      return "Jaccard";
    case kDice:
      return "Dice";
    case kSMC:
      return "SMC";
    case kNeiLi:
      return "NeiLi";
  }
  return "Unknown";
}

long double NeiLiTransform(long double dice, double r, Reporter& reporter) {
  const long double exponent = 1.0L / (2.0L * static_cast<long double>(r));
  const long double y = (4.0L * std::pow(dice, exponent) - 1.0L) / 3.0L;
  if (std::isnan(y) || y < 0) {
    reporter.Error("Undefined NeiLi distance");
    return -1.0L;
  }
  const long double d = -1.5L * std::log(y);
  return d == 0 ? 0.0L : d;  // -1.5 * ln 1 is -0
}

namespace {

long double Quotient(uint64_t numerator, uint64_t denominator) {
  // With exceptions masked (the default), 0 / 0 is NaN.
  return static_cast<long double>(numerator) / static_cast<long double>(denominator);
}

long double Dice(SimForm form, const PairCounts& c) {
  switch (form) {
    case SimForm::Standard:
      return Quotient(2ull * c.c11, 2ull * c.c11 + c.c10 + c.c01);
    case SimForm::Minimum:
      return Quotient(2ull * c.c11, 2ull * c.c11 + c.c10 + c.c01 + c.c19 + c.c91 + c.c09 + c.c90);
    case SimForm::Maximum: {
      const uint64_t a = uint64_t{c.c11} + c.c19 + c.c91 + c.c99;
      return Quotient(2 * a, 2 * a + c.c10 + c.c01);
    }
  }
  return NAN;
}

}  // namespace

long double CoefficientValue(uint8_t coefficient, SimForm form, const PairCounts& c, double r,
                             Reporter& reporter) {
  switch (coefficient) {
    case kJaccard:
      switch (form) {
        case SimForm::Standard:
          return c.c11 == 0 ? 0.0L : Quotient(c.c11, uint64_t{c.c11} + c.c10 + c.c01);
        case SimForm::Minimum:
          return c.c11 == 0 ? 0.0L
                            : Quotient(c.c11, uint64_t{c.c11} + c.c10 + c.c01 + c.c19 + c.c91 +
                                                  c.c09 + c.c90);
        case SimForm::Maximum: {
          const uint64_t a = uint64_t{c.c11} + c.c19 + c.c91 + c.c99;
          return Quotient(a, a + c.c10 + c.c01);
        }
      }
      break;
    case kDice:
      return Dice(form, c);
    case kSMC:
      switch (form) {
        case SimForm::Standard:
          return Quotient(uint64_t{c.c11} + c.c00, uint64_t{c.c11} + c.c00 + c.c10 + c.c01);
        case SimForm::Minimum:
          return Quotient(uint64_t{c.c11} + c.c00,
                          uint64_t{c.c11} + c.c00 + c.c10 + c.c01 + c.c19 + c.c91 + c.c09 + c.c90);
        case SimForm::Maximum: {
          const uint64_t b = uint64_t{c.c11} + c.c00 + c.c19 + c.c91 + c.c09 + c.c90 + c.c99;
          return Quotient(b, b + c.c10 + c.c01);
        }
      }
      break;
    case kNeiLi:
      return NeiLiTransform(Dice(form, c), r, reporter);
  }
  return NAN;
}

// ---------------------------------------------------------------------------------------------
// The fills. Each variant reads two popcount sums (x, y) per pair (see PairQuantities) and
// turns them into the same integer sums as the formulas on the nine counts, so the quotients
// are bit for bit those of CoefficientValue.

namespace {

// c11 / (c11 + mismatches); 0 when c11 = 0. x = c11, y = mismatches.
struct GuardedJaccard {
  long double operator()(uint32_t x, uint32_t y) const {
    return x == 0 ? 0.0L : Quotient(x, uint64_t{x} + y);
  }
  QuotientForm Form() const { return {1, 0, 0, 1, 1, 0, true}; }
};
// x / (x + y), no guard.
struct PlainRatio {
  long double operator()(uint32_t x, uint32_t y) const { return Quotient(x, uint64_t{x} + y); }
  QuotientForm Form() const { return {1, 0, 0, 1, 1, 0, false}; }
};
// 2x / (2x + y), no guard.
struct DoubledRatio {
  long double operator()(uint32_t x, uint32_t y) const { return Quotient(2ull * x, 2ull * x + y); }
  QuotientForm Form() const { return {2, 0, 0, 2, 1, 0, false}; }
};
// Maximum Jaccard and Dice: A = c11 + c19 + c91 + c99 = loci - (loci where a or b has 0).
struct MaxShared {
  uint32_t loci;
  bool dice;
  long double operator()(uint32_t either_absent, uint32_t diff) const {
    const uint64_t a = loci - either_absent;
    return dice ? Quotient(2 * a, 2 * a + diff) : Quotient(a, a + diff);
  }
  QuotientForm Form() const {
    const int32_t f = dice ? 2 : 1, l = static_cast<int32_t>(loci);
    return {-f, 0, f * l, -f, 1, f * l, false};
  }
};
// Maximum SMC: B = every locus but the c10 + c01 mismatches.
struct MaxMatch {
  uint32_t loci;
  long double operator()(uint32_t, uint32_t diff) const {
    const uint64_t b = loci - diff;
    return Quotient(b, b + diff);
  }
  QuotientForm Form() const {
    const int32_t l = static_cast<int32_t>(loci);
    return {0, -1, l, 0, 0, l, false};
  }
};
// Counts the undefined distances instead of reporting each at once: rows are filled on several
// threads, and the reporter is told afterwards, once per undefined entry as a single-threaded
// fill would tell it (the message never depends on the entry).
class UndefinedCount : public Reporter {
 public:
  void Error(const std::string&) override { count_.fetch_add(1, std::memory_order_relaxed); }
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
  uint64_t Count() const { return count_.load(); }

 private:
  std::atomic<uint64_t> count_{0};
};

template <class DiceFormula>
struct NeiLiOf {
  DiceFormula dice;
  double r;
  UndefinedCount* undefined;
  long double operator()(uint32_t x, uint32_t y) const {
    return NeiLiTransform(dice(x, y), r, *undefined);
  }
};

// The entries of recently met sums (x, y) in a window of kSide x kSide around the first pair
// met. Over L loci the sums of most pairs fall in a narrow band, so most entries are copied from
// here instead of divided again; an entry kept is the very value the formula gave, so the matrix
// is the same bit for bit. Sums outside the window are computed as they come.
template <class F>
class Remembered {
 public:
  Remembered(const F& formula, bool stream) : formula_(formula), stream_(stream) {}
  ~Remembered() { Finish(); }

  void Write(long double* to, uint32_t x, uint32_t y) {
    if (!placed_) {
      x0_ = x > kSide / 2 ? x - kSide / 2 : 0;
      y0_ = y > kSide / 2 ? y - kSide / 2 : 0;
      placed_ = true;
    }
    const uint32_t dx = x - x0_, dy = y - y0_;
    if (dx >= kSide || dy >= kSide) {
      const long double value = formula_(x, y);
      Store(to, &value);
      return;
    }
    const size_t at = static_cast<size_t>(dx) * kSide + dy;
    if (!known_[at]) {
      values_[at] = formula_(x, y);
      known_[at] = 1;
    }
    Store(to, &values_[at]);
  }

 private:
  // Copied as bytes: a plain move, not a load and store through the floating-point stack. A
  // matrix far larger than the caches is written around them: a cached store would first read
  // the line it fills, doubling the memory traffic of the fill.
  void Store(long double* to, const long double* from) const {
#if defined(__SSE2__)
    if (stream_) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
      return;
    }
#endif
    std::memcpy(to, from, sizeof(long double));
  }
  // Streamed stores are ordered before the fill's end is announced to other threads (the window
  // goes with its thread's last panel, on that thread).
  void Finish() const {
#if defined(__SSE2__)
    if (stream_) _mm_sfence();
#endif
  }

  static constexpr uint32_t kSide = 128;
  const F& formula_;
  bool stream_;
  bool placed_ = false;
  uint32_t x0_ = 0, y0_ = 0;
  std::unique_ptr<uint8_t[]> known_{new uint8_t[kSide * kSide]()};
  std::unique_ptr<long double[]> values_{new long double[kSide * kSide]};
};

#if defined(VELK_X86_KERNELS)
// A row's run of quotients at once, in vector registers (see quotients_fma.cpp).
class QuotientRows {
 public:
  QuotientRows(QuotientWriter write, long double* v, const QuotientForm& form, bool stream)
      : write_(write), v_(v), form_(form), stream_(stream) {}
  QuotientRows(const QuotientRows&) = delete;
  QuotientRows& operator=(const QuotientRows&) = delete;
  ~QuotientRows() {
    if (stream_) _mm_sfence();  // see Remembered::Finish
  }
  void Row(uint32_t i, uint32_t j0, uint32_t count, const uint32_t* x, const uint32_t* y) {
    write_(form_, x, y, count, v_ + TriangleIndex(i + 1, j0 + 1), stream_);
  }

 private:
  QuotientWriter write_;
  long double* v_;
  QuotientForm form_;
  bool stream_;
};
#endif

// The vector quotients go with the vector kernels; the other kernels keep the windows, which
// are also what a processor without FMA runs.
QuotientWriter VectorQuotients(KernelIsa isa) {
#if defined(VELK_X86_KERNELS)
  static const bool fma = QuotientsFmaSupported(), avx512 = QuotientsAvx512Supported();
  if (isa == KernelIsa::Avx512 && avx512) return WriteQuotientsAvx512;
  if ((isa == KernelIsa::Avx2 || isa == KernelIsa::Avx512) && fma) return WriteQuotientsFma;
#endif
  (void)isa;
  return nullptr;
}

// `stream`: the entries are written with streamed stores (see Remembered::Store).
template <class F>
void Fill(const PackedBands& packed, PairQuantities q, KernelIsa isa, unsigned threads, bool stream,
          SimilarityMatrix& m, const F& formula) {
  long double* v = m.v.data();
  // Entries are 16-byte aligned (the allocation is), as streamed stores need.
  static_assert(sizeof(long double) == 16 && alignof(long double) == 16);
#if defined(VELK_X86_KERNELS)
  if (const QuotientWriter write = VectorQuotients(isa)) {
    const QuotientForm form = formula.Form();
    ForEachPairCountParallel(packed, q, isa, threads,
                             [&] { return QuotientRows(write, v, form, stream); });
    return;
  }
#endif
  // One window a thread, kept from panel to panel: a window per panel of 64 rows met most of
  // its sums for the first time, a division each.
  ForEachPairCountParallel(packed, q, isa, threads, [&] {
    return [&v, memo = std::make_unique<Remembered<F>>(formula, stream)](uint32_t i, uint32_t j,
                                                                         uint32_t x, uint32_t y) {
      memo->Write(v + static_cast<size_t>(i) * (i + 1) / 2 + j, x, y);
    };
  });
}

// Nei-Li's transform costs a power and a logarithm an entry and may report; it is not kept.
template <class DiceFormula>
void Fill(const PackedBands& packed, PairQuantities q, KernelIsa isa, unsigned threads, bool,
          SimilarityMatrix& m, const NeiLiOf<DiceFormula>& formula) {
  long double* v = m.v.data();
  ForEachPairCountParallel(packed, q, isa, threads, [&] {
    return [&](uint32_t i, uint32_t j, uint32_t x, uint32_t y) {
      v[static_cast<size_t>(i) * (i + 1) / 2 + j] = formula(x, y);
    };
  });
}

}  // namespace

bool ComputeMatrix(SimForm form, const PackedBands& packed, uint8_t coefficient, double r,
                   SimilarityMatrix& m, Reporter& reporter, KernelIsa isa, unsigned threads,
                   size_t streamed_bytes) {
  if (coefficient > kNeiLi) {
    const char* which = form == SimForm::Standard ? "1" : form == SimForm::Minimum ? "2" : "3";
    reporter.Error(std::string("VelkCore: Unknown coeffient ") + which);
    return false;
  }
  if (m.n != packed.IndivCount() || m.v.size() != TriangleSize(packed.IndivCount()))
    m = SimilarityMatrix(packed.IndivCount());
  const bool stream = m.v.size() * sizeof(long double) >= streamed_bytes;
  const uint32_t loci = packed.LocusCount();
  UndefinedCount undefined;
  switch (form) {
    case SimForm::Standard:
      switch (coefficient) {
        case kJaccard:
          Fill(packed, PairQuantities::SharedDiff, isa, threads, stream, m, GuardedJaccard{});
          break;
        case kDice:
          Fill(packed, PairQuantities::SharedDiff, isa, threads, stream, m, DoubledRatio{});
          break;
        case kSMC:
          Fill(packed, PairQuantities::MatchDiff, isa, threads, stream, m, PlainRatio{});
          break;
        case kNeiLi:
          Fill(packed, PairQuantities::SharedDiff, isa, threads, stream, m,
               NeiLiOf<DoubledRatio>{{}, r, &undefined});
          break;
      }
      break;
    case SimForm::Minimum:
      switch (coefficient) {
        case kJaccard:
          Fill(packed, PairQuantities::SharedUnequal, isa, threads, stream, m, GuardedJaccard{});
          break;
        case kDice:
          Fill(packed, PairQuantities::SharedUnequal, isa, threads, stream, m, DoubledRatio{});
          break;
        case kSMC:
          Fill(packed, PairQuantities::MatchUnequal, isa, threads, stream, m, PlainRatio{});
          break;
        case kNeiLi:
          Fill(packed, PairQuantities::SharedUnequal, isa, threads, stream, m,
               NeiLiOf<DoubledRatio>{{}, r, &undefined});
          break;
      }
      break;
    case SimForm::Maximum:
      switch (coefficient) {
        case kJaccard:
          Fill(packed, PairQuantities::EitherAbsentDiff, isa, threads, stream, m,
               MaxShared{loci, false});
          break;
        case kDice:
          Fill(packed, PairQuantities::EitherAbsentDiff, isa, threads, stream, m,
               MaxShared{loci, true});
          break;
        case kSMC:
          Fill(packed, PairQuantities::SharedDiff, isa, threads, stream, m, MaxMatch{loci});
          break;
        case kNeiLi:
          Fill(packed, PairQuantities::EitherAbsentDiff, isa, threads, stream, m,
               NeiLiOf<MaxShared>{{loci, true}, r, &undefined});
          break;
      }
      break;
  }
  for (uint64_t k = undefined.Count(); k > 0; --k) reporter.Error("Undefined NeiLi distance");
  return true;
}

// The result is made uninitialised and written once, not copied from s and then overwritten.
template <class F>
SimilarityMatrix Transformed(const SimilarityMatrix& s, F f) {
  SimilarityMatrix d;
  d.n = s.n;
  d.v = MatrixValues(s.v.size());
  for (size_t k = 0; k < s.v.size(); ++k) d.v[k] = f(s.v[k]);
  return d;
}

SimilarityMatrix DistanceTransform(const SimilarityMatrix& s) {
  return Transformed(s, [](long double x) { return 1.0L - x; });
}

SimilarityMatrix SqrtDistanceTransform(const SimilarityMatrix& s) {
  return Transformed(s, [](long double x) { return std::sqrt(1.0L - x); });
}

void WriteSimilarityMatrix(std::ostream& out, const SimilarityMatrix& m, const LabelList& labels,
                           const std::string& title, unsigned threads) {
  out << title << "\r\n\r\n";
  if (!labels.empty()) {
    std::string line;
    const size_t count = labels.size() < m.n ? labels.size() : m.n;
    for (size_t k = 0; k < count; ++k) {
      const std::string& label = labels[k];
      if (label.size() <= 12)
        line += label + std::string(13 - label.size(), ' ');
      else
        line += label.substr(0, 12) + ' ';
    }
    out << line << "\r\n";
  }
  WriteMatrixRows(out, m, threads);
  out << "\r\n";
}

}  // namespace velk
