// Similarity coefficients, the packed pair counts against a plain cell-by-cell reference, the
// matrix text layout and the average-similarity draws.
#include "stats/similarity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "stats/average.h"
#include "stats/pair_counts.h"
#include "test_support.h"

namespace velk {
namespace {

// Records what computation code reports.
class CountingReporter : public Reporter {
 public:
  // Error texts are kept in order so tests can count them and compare them exactly.
  void Error(const std::string& text) override { errors.push_back(text); }
  // Every question is answered OK, so nothing computed here waits on a choice.
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
  std::vector<std::string> errors;
};

// Bit-for-bit equality of two x87 extended values (the 10 bytes that hold the value).
bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

std::string Bits(long double x) {
  std::ostringstream s;
  // 21 significant digits tell apart any two different values with a 64-bit significand, so a
  // failure shows which bits differ.
  s.precision(21);
  s << x;
  return s.str();
}

// Goes through Program and SetData so the rows are read exactly as the commands read them.
DataSet MakeData(const std::vector<std::string>& rows) {
  Program p;
  testing::SetData(p, rows);
  return p.data;
}

// ---------------------------------------------------------------------------------------------
// The plain reference: counts walked cell by cell, formulas written out as the table reads.

struct RefCounts {
  uint64_t c[10][10] = {};  // c[x][y] for codes 0, 1, 9
};

// Loci and individuals are 1-based; the first index is a's code and the second b's, so c[1][9]
// counts loci where a has a band and b is missing.
RefCounts RefCount(const DataSet& d, unsigned a, unsigned b) {
  RefCounts r;
  for (unsigned l = 1; l <= d.LocusCount; ++l) ++r.c[d.CellAt(a, l)][d.CellAt(b, l)];
  return r;
}

// Undefined when y is negative or NaN: for s = 0, y = (4*0 - 1)/3 = -1/3, so it counts a message
// and returns -1.
long double RefNeiLi(long double s, double r, int& messages) {
  const long double y = (4.0L * powl(s, 1.0L / (2.0L * static_cast<long double>(r))) - 1.0L) / 3.0L;
  if (y < 0 || std::isnan(y)) {
    ++messages;
    return -1.0L;
  }
  long double d = -1.5L * logl(y);
  // For s = 1, y = 1 and -1.5 * log(1) is -0; assigning the literal 0 turns it into +0, which the
  // bit comparisons require.
  if (d == 0) d = 0;
  return d;
}

long double RefValue(int coefficient, SimForm form, const RefCounts& k, double r, int& messages) {
  const auto& c = k.c;
  const uint64_t c11 = c[1][1], c10 = c[1][0], c01 = c[0][1], c00 = c[0][0], c19 = c[1][9],
                 c91 = c[9][1], c09 = c[0][9], c90 = c[9][0], c99 = c[9][9];
  // Loci where exactly one of the two is missing; both-missing loci, c99, are left out.
  const uint64_t one_missing = c19 + c91 + c09 + c90;
  // Loci that are or may be a shared band; b also adds shared absences and the single-missing
  // loci.
  const uint64_t a = c11 + c19 + c91 + c99;
  const uint64_t b = c11 + c00 + c19 + c91 + c09 + c90 + c99;
  auto q = [](uint64_t n, uint64_t d) {
    return static_cast<long double>(n) / static_cast<long double>(d);
  };
  // Dice is worked out for every coefficient because Nei-Li is the transform of the Dice value of
  // the same form.
  long double dice = 0;
  switch (form) {
    case SimForm::Standard:
      dice = q(2 * c11, 2 * c11 + c10 + c01);
      break;
    case SimForm::Minimum:
      dice = q(2 * c11, 2 * c11 + c10 + c01 + one_missing);
      break;
    case SimForm::Maximum:
      dice = q(2 * a, 2 * a + c10 + c01);
      break;
  }
  switch (coefficient) {
    case kJaccard:
      // Standard and minimum Jaccard give 0 whenever no band is shared; the maximum has no such
      // check, so 0/0 there is NaN.
      if (form == SimForm::Standard) return c11 == 0 ? 0.0L : q(c11, c11 + c10 + c01);
      if (form == SimForm::Minimum) return c11 == 0 ? 0.0L : q(c11, c11 + c10 + c01 + one_missing);
      return q(a, a + c10 + c01);
    case kDice:
      return dice;
    case kSMC:
      if (form == SimForm::Standard) return q(c11 + c00, c11 + c00 + c10 + c01);
      if (form == SimForm::Minimum) return q(c11 + c00, c11 + c00 + c10 + c01 + one_missing);
      // For example c11 2, c00 3, one single missing pair on each side and c99 1 give b = 9 and
      // 9/11 with two mismatches.
      return q(b, b + c10 + c01);
    default:
      return RefNeiLi(dice, r, messages);
  }
}

SimilarityMatrix RefMatrix(const DataSet& d, int coefficient, SimForm form, double r,
                           int& messages) {
  // The entries are the lower triangle, j from 1 to i, diagonal included.
  SimilarityMatrix m(d.IndivCount);
  for (unsigned i = 1; i <= d.IndivCount; ++i)
    for (unsigned j = 1; j <= i; ++j)
      m.At(i, j) = RefValue(coefficient, form, RefCount(d, i, j), r, messages);
  return m;
}

// Random bands with missing cells, plus the individuals that break formulas: one without any
// band, one all missing, one without a band but with missing cells, and exact copies (ties).
DataSet RandomData(std::mt19937_64& gen, unsigned indivs, unsigned loci, double presence,
                   double missing) {
  std::vector<std::string> rows(indivs, std::string(loci, '0'));
  std::uniform_real_distribution<double> u(0, 1);
  for (auto& row : rows)
    for (char& c : row) {
      const double x = u(gen);
      // One uniform number per cell: below missing it is '?', then a band with probability
      // presence, otherwise '0'.
      c = x < missing ? '?' : x < missing + presence ? '1' : '0';
    }
  // Each special row is set only when the data has enough individuals to hold it, so small cases
  // stay purely random.
  if (indivs > 3) rows[1] = std::string(loci, '0');
  if (indivs > 4) rows[3] = std::string(loci, '?');
  if (indivs > 6) {
    // A copy of row 0 with every band turned into a missing cell: no band, but missing data.
    rows[5] = rows[0];
    for (char& c : rows[5])
      if (c == '1') c = '?';
  }
  // An exact copy of row 2, a tie.
  if (indivs > 8) rows[7] = rows[2];
  return MakeData(rows);
}

// Names the form in failure messages.
const char* FormName(SimForm f) {
  return f == SimForm::Standard ? "standard" : f == SimForm::Minimum ? "minimum" : "maximum";
}

// ---------------------------------------------------------------------------------------------

TEST(CoefficientName, NamesAndUnknown) {
  // Codes 0 to 3 have names, and everything above them is "Unknown".
  EXPECT_EQ(CoefficientName(0), "Jaccard");
  EXPECT_EQ(CoefficientName(1), "Dice");
  EXPECT_EQ(CoefficientName(2), "SMC");
  EXPECT_EQ(CoefficientName(3), "NeiLi");
  EXPECT_EQ(CoefficientName(4), "Unknown");
  EXPECT_EQ(CoefficientName(255), "Unknown");
}

TEST(PairCount, CountsEachCodePair) {
  // a: 1 1 0 0 9 9 1 0 9     b: 1 0 1 0 1 0 9 9 9
  DataSet d = MakeData({"110099109", "101010999"});
  const PairCounts c = CountPair(d, 1, 2);
  EXPECT_EQ(c.c11, 1u);
  EXPECT_EQ(c.c10, 1u);
  EXPECT_EQ(c.c01, 1u);
  EXPECT_EQ(c.c00, 1u);
  EXPECT_EQ(c.c91, 1u);
  EXPECT_EQ(c.c90, 1u);
  EXPECT_EQ(c.c19, 1u);
  EXPECT_EQ(c.c09, 1u);
  EXPECT_EQ(c.c99, 1u);
  EXPECT_EQ(PairCount(d, 2, 1, kPresent, kMissing), 1u);  // b's 1 against a's 9
  // An individual against itself counts each of its own missing cells as a missing pair; a has
  // three.
  EXPECT_EQ(PairCount(d, 1, 1, kMissing, kMissing), 3u);
}

// The twelve variants on one set of counts, each against its formula evaluated by hand.
TEST(CoefficientValue, TwelveVariantsFollowTheTable) {
  PairCounts c;
  // c10 and c01 are one each, and c19 + c91 + c09 + c90 = 3 single-missing loci.
  c.c11 = 2, c.c10 = 1, c.c01 = 1, c.c00 = 3, c.c19 = 1, c.c91 = 0, c.c09 = 1, c.c90 = 1, c.c99 = 1;
  CountingReporter rep;
  struct Case {
    uint8_t coefficient;
    SimForm form;
    long double expected;
  };
  // A = c11 + c19 + c91 + c99 = 4; B = c11 + c00 + c19 + c91 + c09 + c90 + c99 = 9.
  const Case cases[] = {
      {kJaccard, SimForm::Standard, 2.0L / 4.0L}, {kJaccard, SimForm::Minimum, 2.0L / 7.0L},
      {kJaccard, SimForm::Maximum, 4.0L / 6.0L},  {kDice, SimForm::Standard, 4.0L / 6.0L},
      {kDice, SimForm::Minimum, 4.0L / 9.0L},     {kDice, SimForm::Maximum, 8.0L / 10.0L},
      {kSMC, SimForm::Standard, 5.0L / 7.0L},     {kSMC, SimForm::Minimum, 5.0L / 10.0L},
      {kSMC, SimForm::Maximum, 9.0L / 11.0L},
  };
  // Each expected value is a single long double division, so the result must match the correctly
  // rounded quotient bit for bit.
  for (const Case& k : cases)
    EXPECT_TRUE(SameBits(CoefficientValue(k.coefficient, k.form, c, 6.0, rep), k.expected))
        << CoefficientName(k.coefficient) << " " << FormName(k.form);
  // Nei-Li is the transform of the Dice value of the same form.
  for (SimForm f : {SimForm::Standard, SimForm::Minimum, SimForm::Maximum})
    EXPECT_TRUE(SameBits(CoefficientValue(kNeiLi, f, c, 6.0, rep),
                         NeiLiTransform(CoefficientValue(kDice, f, c, 6.0, rep), 6.0, rep)));
  // All Dice values here are positive, so the transform never reports an undefined distance.
  EXPECT_TRUE(rep.errors.empty());
}

TEST(CoefficientValue, ZeroGuardsAndNaN) {
  CountingReporter rep;
  PairCounts none;  // no locus at all
  // With every count zero, Jaccard's shared-band check gives 0 in standard and minimum form.
  EXPECT_EQ(CoefficientValue(kJaccard, SimForm::Standard, none, 6, rep), 0.0L);
  EXPECT_EQ(CoefficientValue(kJaccard, SimForm::Minimum, none, 6, rep), 0.0L);
  for (uint8_t coef : {kDice, kSMC}) {
    for (SimForm f : {SimForm::Standard, SimForm::Minimum, SimForm::Maximum})
      EXPECT_TRUE(std::isnan(CoefficientValue(coef, f, none, 6, rep))) << int(coef);
  }
  // Dice, SMC and maximum Jaccard have no such check and divide 0 by 0.
  EXPECT_TRUE(std::isnan(CoefficientValue(kJaccard, SimForm::Maximum, none, 6, rep)));
  // Jaccard's guard: no shared band gives 0 even with mismatches.
  PairCounts apart;
  apart.c10 = 3;
  EXPECT_EQ(CoefficientValue(kJaccard, SimForm::Standard, apart, 6, rep), 0.0L);
  // Dice needs no check here: 0 / (0 + 3) is already 0.
  EXPECT_EQ(CoefficientValue(kDice, SimForm::Standard, apart, 6, rep), 0.0L);
}

TEST(NeiLiTransform, IdentityNoSharedBandAndValue) {
  CountingReporter rep;
  const long double self = NeiLiTransform(1.0L, 6.0, rep);
  EXPECT_EQ(self, 0.0L);
  EXPECT_FALSE(std::signbit(self));  // stored as +0
  EXPECT_TRUE(rep.errors.empty());

  // s = 0 makes y = -1/3, undefined: the value is -1 and one message is reported.
  EXPECT_EQ(NeiLiTransform(0.0L, 6.0, rep), -1.0L);
  ASSERT_EQ(rep.errors.size(), 1u);
  EXPECT_EQ(rep.errors[0], "Undefined NeiLi distance");
  EXPECT_EQ(NeiLiTransform(NAN, 6.0, rep), -1.0L);
  EXPECT_EQ(rep.errors.size(), 2u);

  // S = 0.5, R = 6 in double precision, independently.
  const double y = (4 * std::pow(0.5, 1.0 / 12) - 1) / 3;
  EXPECT_NEAR(static_cast<double>(NeiLiTransform(0.5L, 6.0, rep)), -1.5 * std::log(y), 1e-13);
  // y = 0 exactly (S = (1/4)^(2R)): the logarithm of 0 gives +Inf, no message.
  EXPECT_TRUE(std::isinf(NeiLiTransform(0.25L, 0.5, rep)));
  EXPECT_EQ(rep.errors.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Packing and the kernels.

TEST(PackedBands, HoldsEveryCellAtAwkwardSizes) {
  std::mt19937_64 gen(11);
  // The sizes sit on and around multiples of 8 and of 64, including a single individual and a
  // single locus.
  for (unsigned n : {1u, 2u, 7u, 8u, 9u, 17u}) {
    for (unsigned loci : {1u, 63u, 64u, 65u, 130u}) {
      DataSet d = RandomData(gen, n, loci, 0.4, 0.2);
      PackedBands packed(d);
      ASSERT_EQ(packed.IndivCount(), n);
      ASSERT_EQ(packed.LocusCount(), loci);
      for (unsigned i = 0; i < n; ++i)
        for (unsigned l = 0; l < loci; ++l)
          ASSERT_EQ(packed.Code(i, l), d.CellAt(i + 1, l + 1))
              << "n " << n << " loci " << loci << " at " << i << "," << l;
    }
  }
}

TEST(PackedBands, SelectedLociAsIfCopied) {
  std::mt19937_64 gen(12);
  DataSet d = RandomData(gen, 11, 70, 0.4, 0.2);
  // Ninety picks from seventy loci, drawn with replacement, so loci repeat and the packed set is
  // wider than the data.
  std::vector<uint32_t> pick(90);
  std::uniform_int_distribution<int> draw(0, 69);
  for (uint32_t& l : pick) l = static_cast<uint32_t>(draw(gen));
  // Built from the raw cell matrix and a list of 0-based loci; the k-th packed column must be the
  // k-th picked locus.
  PackedBands packed(d.DataMatrix.data(), d.IndivCount, pick.data(),
                     static_cast<uint32_t>(pick.size()));
  ASSERT_EQ(packed.LocusCount(), 90);
  for (unsigned i = 0; i < 11; ++i)
    for (unsigned k = 0; k < pick.size(); ++k)
      ASSERT_EQ(packed.Code(i, k), d.CellAt(i + 1, pick[k] + 1u)) << i << "," << k;
}

struct AgreementCase {
  unsigned indivs, loci;
  double presence, missing;
};

// Each kernel (one test each; a kernel this processor cannot run is skipped), every coefficient
// and form, on one thread and on several, with cached and with streamed stores, against the
// cell-by-cell reference: identical bits, and the same number of Nei-Li messages.
class FastFillKernel : public ::testing::TestWithParam<KernelIsa> {};

TEST_P(FastFillKernel, BitIdenticalToCellByCellReference) {
  const KernelIsa isa = GetParam();
  if (!KernelIsaSupported(isa))
    GTEST_SKIP() << "the " << KernelIsaName(isa)
                 << " kernel: this processor lacks its instructions";
  // Few loci give many ties and zero denominators; 100 x 1500 spans several row panels and
  // column tiles.
  const AgreementCase cases[] = {
      {1, 5, 0.4, 0.1},     {9, 3, 0.5, 0.3},   {13, 64, 0.4, 0.05}, {37, 131, 0.4, 0.05},
      {70, 200, 0.3, 0.25}, {21, 70, 0.5, 0.0}, {40, 9, 0.2, 0.4},   {100, 1500, 0.4, 0.05},
  };
  // Each case gets its own seed from the test's base seed, and failures print it so the data can
  // be rebuilt.
  uint64_t seed = testing::TestSeed();
  for (const AgreementCase& k : cases) {
    std::mt19937_64 gen(++seed);
    DataSet d = RandomData(gen, k.indivs, k.loci, k.presence, k.missing);
    PackedBands packed(d);
    // All four coefficients, codes 0 to 3.
    for (int coef = 0; coef <= 3; ++coef) {
      for (SimForm form : {SimForm::Standard, SimForm::Minimum, SimForm::Maximum}) {
        int ref_messages = 0;
        // The reference is built once per coefficient and form and shared by the three thread
        // counts.
        const SimilarityMatrix ref = RefMatrix(d, coef, form, 6.0, ref_messages);
        for (unsigned threads : {1u, 2u, 3u}) {
          CountingReporter rep;
          // A value no fill gives, so an entry the fill skipped shows.
          SimilarityMatrix fast(d.IndivCount);
          fast.v.assign(fast.v.size(), -12345.0L);
          // Three threads write around the caches, as a large matrix is written.
          ASSERT_TRUE(ComputeMatrix(form, packed, static_cast<uint8_t>(coef), 6.0, fast, rep, isa,
                                    threads, threads == 3 ? 0 : kStreamedFillBytes));
          ASSERT_EQ(fast.v.size(), ref.v.size());
          // Every entry is compared by bits, so a different rounding or a skipped entry fails,
          // with both values printed.
          for (size_t e = 0; e < ref.v.size(); ++e)
            ASSERT_TRUE(SameBits(fast.v[e], ref.v[e]))
                << "seed " << seed << " " << k.indivs << "x" << k.loci << " "
                << CoefficientName(static_cast<uint8_t>(coef)) << " " << FormName(form) << " "
                << threads << " threads, entry " << e << ": " << Bits(fast.v[e]) << " vs "
                << Bits(ref.v[e]);
          // Each undefined Nei-Li pair is reported once, whatever the thread count.
          EXPECT_EQ(static_cast<int>(rep.errors.size()), ref_messages) << "seed " << seed;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, FastFillKernel, ::testing::ValuesIn(kAllKernelIsas),
                         [](const ::testing::TestParamInfo<KernelIsa>& info) {
                           // The test names come from the kernel names, so a skipped kernel is
                           // visible by name.
                           return std::string(KernelIsaName(info.param));
                         });

TEST(FastFill, UnknownCoefficientComputesNothing) {
  DataSet d = MakeData({"10", "11"});
  PackedBands packed(d);
  const char* expected[] = {"VelkCore: Unknown coeffient 1", "VelkCore: Unknown coeffient 2",
                            "VelkCore: Unknown coeffient 3"};
  int k = 0;
  for (SimForm form : {SimForm::Standard, SimForm::Minimum, SimForm::Maximum}) {
    CountingReporter rep;
    SimilarityMatrix m(2);
    m.v.assign(3, 7.0L);
    // Code 4 is unknown: each form refuses it with one message and returns false.
    EXPECT_FALSE(ComputeMatrix(form, packed, 4, 6.0, m, rep));
    ASSERT_EQ(rep.errors.size(), 1u);
    EXPECT_EQ(rep.errors[0], expected[k++]);
    // The matrix keeps its old entries, so nothing was computed.
    EXPECT_EQ(m.v[0], 7.0L);
  }
}

// ---------------------------------------------------------------------------------------------
// Edge cases of the coefficients, through the fills.

SimilarityMatrix Fill(const DataSet& d, uint8_t coef, SimForm form, int* messages = nullptr) {
  CountingReporter rep;
  SimilarityMatrix m(d.IndivCount);
  EXPECT_TRUE(ComputeMatrix(form, PackedBands(d), coef, 6.0, m, rep));
  if (messages) *messages = static_cast<int>(rep.errors.size());
  return m;
}

TEST(Edges, IndividualWithoutBands) {
  DataSet d = MakeData({"1101", "0000", "1?01"});
  for (SimForm f : {SimForm::Standard, SimForm::Minimum}) {
    const SimilarityMatrix m = Fill(d, kJaccard, f);
    // An individual with no band has Jaccard 0 against everyone, itself included, since c11 is 0
    // in every pair.
    for (unsigned j = 1; j <= 3; ++j) EXPECT_EQ(m.At(2, j), 0.0L) << FormName(f) << " " << j;
  }
  const SimilarityMatrix dice = Fill(d, kDice, SimForm::Standard);
  // Dice against itself is 0 / 0.
  EXPECT_TRUE(std::isnan(dice.At(2, 2)));
  std::ostringstream out;
  WriteSimilarityMatrix(out, dice, {}, "t");
  // Row 2 reads 0 against individual 1 (0 / (0 + 3)), then its own NaN, written as "Nan" padded to
  // 11 columns.
  EXPECT_NE(out.str().find("\r\n0.0000000000         Nan \r\n"), std::string::npos) << out.str();
}

TEST(Edges, OnlyAbsencesAndMissing) {
  // Loci are 0-0, 0-9 and 9-0 pairs only.
  DataSet d = MakeData({"00?0", "0?00"});
  EXPECT_EQ(Fill(d, kJaccard, SimForm::Standard).At(2, 1), 0.0L);
  EXPECT_EQ(Fill(d, kJaccard, SimForm::Minimum).At(2, 1), 0.0L);
  // The maximum has no shared band and no mismatch, so 0/0.
  EXPECT_TRUE(std::isnan(Fill(d, kJaccard, SimForm::Maximum).At(2, 1)));
  EXPECT_EQ(Fill(d, kSMC, SimForm::Standard).At(2, 1), 1.0L);
  // SMC minimum: 2 shared absences over 2 plus 2 single-missing loci.
  EXPECT_EQ(Fill(d, kSMC, SimForm::Minimum).At(2, 1), 2.0L / 4.0L);
  // SMC maximum counts all four loci as possible matches: 4/4.
  EXPECT_EQ(Fill(d, kSMC, SimForm::Maximum).At(2, 1), 1.0L);
}

TEST(Edges, BothMissingLocusAddsASharedBandToMaximumOnly) {
  // The extra both-missing locus enters only c99, which standard and minimum leave out, so their
  // values must match bit for bit.
  DataSet without = MakeData({"1100?", "10101"});
  DataSet with = MakeData({"1100??", "10101?"});
  for (uint8_t coef : {kJaccard, kDice, kSMC, kNeiLi}) {
    for (SimForm f : {SimForm::Standard, SimForm::Minimum})
      EXPECT_TRUE(SameBits(Fill(without, coef, f).At(2, 1), Fill(with, coef, f).At(2, 1)))
          << CoefficientName(coef) << " " << FormName(f);
  }
  // Maximum: A = c11 + c19 + c91 + c99 grows from 2 to 3 (mismatches c10 + c01 = 2).
  EXPECT_EQ(Fill(without, kJaccard, SimForm::Maximum).At(2, 1), 2.0L / 4.0L);
  EXPECT_EQ(Fill(with, kJaccard, SimForm::Maximum).At(2, 1), 3.0L / 5.0L);
  // Dice: 2A/(2A + 2) = 6/8 with A = 3; SMC: the same three plus one shared absence over 4 + 2
  // mismatches, 4/6.
  EXPECT_EQ(Fill(with, kDice, SimForm::Maximum).At(2, 1), 6.0L / 8.0L);
  EXPECT_EQ(Fill(with, kSMC, SimForm::Maximum).At(2, 1), 4.0L / 6.0L);
}

TEST(Edges, IdenticalButForMissingCells) {
  // Three shared bands, one shared absence and two loci missing on one side only: no mismatch
  // among the known cells.
  DataSet d = MakeData({"1101?0", "11?100"});
  for (uint8_t coef : {kJaccard, kDice, kSMC}) {
    EXPECT_EQ(Fill(d, coef, SimForm::Standard).At(2, 1), 1.0L) << CoefficientName(coef);
    // The minimum adds the two single-missing loci to the denominator, so every value falls below
    // 1.
    EXPECT_LT(Fill(d, coef, SimForm::Minimum).At(2, 1), 1.0L) << CoefficientName(coef);
  }
  const long double nl = Fill(d, kNeiLi, SimForm::Standard).At(2, 1);
  // Dice 1 transforms to +0, not -0.
  EXPECT_EQ(nl, 0.0L);
  EXPECT_FALSE(std::signbit(nl));
}

TEST(Edges, NeiLiSelfAndUndefinedPairs) {
  // The two share no band and neither has a missing cell, so Dice is 0 in all three forms and the
  // pair is undefined.
  DataSet d = MakeData({"1100", "0011"});
  for (SimForm f : {SimForm::Standard, SimForm::Minimum, SimForm::Maximum}) {
    int messages = 0;
    const SimilarityMatrix m = Fill(d, kNeiLi, f, &messages);
    std::ostringstream out;
    WriteSimilarityMatrix(out, m, {}, "t");
    EXPECT_EQ(out.str(),
              "t\r\n\r\n"
              "0.0000000000 \r\n"
              "-1.0000000000 0.0000000000 \r\n"
              "\r\n")
        << FormName(f);
    // Only the one off-diagonal pair is reported; the self entries are defined.
    EXPECT_EQ(messages, 1) << FormName(f);
  }
}

TEST(Edges, OneIndividualHasOneEntry) {
  DataSet d = MakeData({"10?1"});
  const SimilarityMatrix m = Fill(d, kJaccard, SimForm::Standard);
  ASSERT_EQ(m.v.size(), 1u);
  // Two bands against themselves: 2/2 = 1; the missing cell is ignored in standard form.
  EXPECT_EQ(m.v[0], 1.0L);
  std::ostringstream out;
  WriteSimilarityMatrix(out, m, d.IndivLabels, "One");
  // A single individual still gets a label line with its one label.
  EXPECT_EQ(out.str(), "One\r\n\r\nOTU1         \r\n1.0000000000 \r\n\r\n");
}

TEST(Edges, NoLociAtAll) {
  // With no locus every count is zero: Jaccard's check gives 0, Dice and SMC are 0/0.
  DataSet d = MakeData({"", ""});
  EXPECT_EQ(Fill(d, kJaccard, SimForm::Standard).At(2, 1), 0.0L);
  EXPECT_TRUE(std::isnan(Fill(d, kDice, SimForm::Standard).At(2, 1)));
  EXPECT_TRUE(std::isnan(Fill(d, kSMC, SimForm::Maximum).At(2, 1)));
}

// ---------------------------------------------------------------------------------------------
// Text layout and distances.

TEST(WriteSimilarityMatrix, LabelLineWidthsAndSpecialValues) {
  SimilarityMatrix m(3);
  m.At(1, 1) = 1;
  m.At(2, 1) = -0.25L;
  m.At(2, 2) = NAN;
  m.At(3, 1) = INFINITY;
  m.At(3, 2) = -INFINITY;
  m.At(3, 3) = 1.0L / 3.0L;
  const LabelList labels = {"Twelve_chars", "Thirteen_char", "x"};
  std::ostringstream out;
  WriteSimilarityMatrix(out, m, labels, "Title");
  // Labels are cut to twelve characters and padded to thirteen columns; negative values take one
  // more column; NaN and infinities are right-aligned in eleven as "Nan", "+Inf" and "-Inf".
  EXPECT_EQ(out.str(),
            "Title\r\n\r\n"
            "Twelve_chars Thirteen_cha x            \r\n"
            "1.0000000000 \r\n"
            "-0.2500000000         Nan \r\n"
            "       +Inf        -Inf 0.3333333333 \r\n"
            "\r\n");
  // Labels beyond the matrix's rows are not written.
  std::ostringstream more;
  WriteSimilarityMatrix(more, m, {"a", "b", "c", "d", "e"}, "T");
  EXPECT_EQ(more.str().substr(0, 3 + 2 + 3 * 13 + 2),
            "T\r\n\r\na            b            c            \r\n");
  std::ostringstream bare;
  WriteSimilarityMatrix(bare, m, {}, "Title");
  const std::string bare_start = "Title\r\n\r\n1.0000000000 \r\n";
  // An empty label list leaves out the label line.
  EXPECT_EQ(bare.str().substr(0, bare_start.size()), bare_start);
}

TEST(DistanceTransform, OneMinusAndSquareRoot) {
  SimilarityMatrix m(2);
  m.v = {1.0L, 0.75L, 2.0L};
  const SimilarityMatrix d = DistanceTransform(m);
  const SimilarityMatrix r = SqrtDistanceTransform(m);
  // The distance matrix keeps the size of the matrix it came from.
  EXPECT_EQ(d.n, 2);
  // 1 - s is taken without limits, so s = 2 gives -1.
  EXPECT_EQ(d.v, (std::vector<long double>{0.0L, 0.25L, -1.0L}));
  EXPECT_EQ(r.v[0], 0.0L);
  EXPECT_EQ(r.v[1], 0.5L);
  // The square root of that -1 is NaN.
  EXPECT_TRUE(std::isnan(r.v[2]));
}

// ---------------------------------------------------------------------------------------------
// Average similarity draws.

SimilarityMatrix Of(std::vector<long double> v) {
  SimilarityMatrix m;
  m.n = 1;
  m.v = std::move(v);
  return m;
}

TEST(DrawAverageMatrix, EqualBoundsAndNaNUseNoRandomNumbers) {
  const SimilarityMatrix lo = Of({0.5L, NAN, 0.2L, 0.3L});
  const SimilarityMatrix hi = Of({0.5L, 0.7L, NAN, 0.3L});
  Random rng, untouched;
  rng.Seed(5);
  untouched.Seed(5);
  SimilarityMatrix mean, var, sd;
  ASSERT_TRUE(DrawAverageMatrix(lo, hi, 4, 100, rng, mean, var, sd));
  // Equal bounds give the bound itself, with no draw.
  EXPECT_EQ(mean.v[0], 0.5L);
  EXPECT_EQ(mean.v[1], 0.7L);          // min NaN: the maximum
  EXPECT_TRUE(std::isnan(mean.v[2]));  // max NaN: NaN
  EXPECT_EQ(mean.v[3], 0.3L);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(var.v[k], 0.0L);
    EXPECT_EQ(sd.v[k], 0.0L);
  }
  // The generator is still in step with an untouched copy, so no random number was used.
  EXPECT_EQ(rng.Next(), untouched.Next());
}

TEST(DrawAverageMatrix, DrawsFallBetweenTheBoundsWithUniformMoments) {
  const long double lo = 0.2L, hi = 0.6L;
  const uint32_t jc = 20000;
  Random rng;
  rng.Seed(77);
  SimilarityMatrix mean, var, sd;
  ASSERT_TRUE(DrawAverageMatrix(Of({lo}), Of({hi}), 1, jc, rng, mean, var, sd));
  // Uniform on [0.2, 0.6]: mean 0.4 (sd of the mean 0.0008), variance 0.16/12 = 0.01333.
  EXPECT_NEAR(static_cast<double>(mean.v[0]), 0.4, 0.005);
  EXPECT_NEAR(static_cast<double>(var.v[0]), 0.16 / 12, 0.0006);
  EXPECT_NEAR(static_cast<double>(sd.v[0]), std::sqrt(0.16 / 12), 0.003);
  // A single draw is its own mean and lies within the bounds.
  for (int k = 0; k < 200; ++k) {
    ASSERT_TRUE(DrawAverageMatrix(Of({lo}), Of({hi}), 1, 1, rng, mean, var, sd));
    ASSERT_GE(mean.v[0], lo);
    ASSERT_LE(mean.v[0], hi);
    ASSERT_TRUE(std::isnan(var.v[0]));  // JC = 1
    ASSERT_TRUE(std::isnan(sd.v[0]));
  }
}

TEST(DrawAverageMatrix, VariantsDrawAlike) {
  const SimilarityMatrix lo = Of({0.0L, 0.1L, 0.4L});
  const SimilarityMatrix hi = Of({1.0L, 0.1L, 0.9L});
  Random a, b, c;
  a.Seed(9), b.Seed(9), c.Seed(9);
  SimilarityMatrix m1, m2, m3, v2, v3, s3;
  // The three overloads, with mean only, with variance and with both, draw from the same seed.
  ASSERT_TRUE(DrawAverageMatrix(lo, hi, 3, 7, a, m1));
  ASSERT_TRUE(DrawAverageMatrix(lo, hi, 3, 7, b, m2, v2));
  ASSERT_TRUE(DrawAverageMatrix(lo, hi, 3, 7, c, m3, v3, s3));
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(SameBits(m1.v[k], m2.v[k]));
    EXPECT_TRUE(SameBits(m1.v[k], m3.v[k]));
    EXPECT_TRUE(SameBits(v2.v[k], v3.v[k]));
    // The standard deviation is exactly the square root of the variance.
    EXPECT_TRUE(SameBits(s3.v[k], std::sqrt(v3.v[k])));
  }
  // All three used the same count of random numbers.
  const uint64_t next = a.Next();
  EXPECT_EQ(b.Next(), next);
  EXPECT_EQ(c.Next(), next);
}

TEST(DrawAverageMatrix, ProgressCanStopItAndJcZeroIsRefused) {
  // 50 individuals give 50*51/2 = 1275 entries; every upper bound is 1 and every lower bound 0, so
  // each entry is drawn.
  SimilarityMatrix lo(50), hi(50);
  for (auto& x : hi.v) x = 1;
  Random rng;
  SimilarityMatrix mean;
  uint64_t calls = 0;
  // The callback gets a done count and a second count, and it asks to stop once done reaches 300;
  // the call then returns false.
  EXPECT_FALSE(DrawAverageMatrix(lo, hi, lo.v.size(), 10, rng, mean, [&](uint64_t done, uint64_t) {
    ++calls;
    return done < 300;
  }));
  EXPECT_GT(calls, 1u);
  EXPECT_LT(calls, 1275u / 12 + 2);  // every 1 %, not every entry
  // A replicate count of 0 is rejected with an exception instead of a result.
  EXPECT_THROW(DrawAverageMatrix(lo, hi, lo.v.size(), 0, rng, mean), std::invalid_argument);
}

}  // namespace
}  // namespace velk
