// The Mantel test against plain computations (r from its textbook formula, p from a plain count
// over the same permutations in extended precision), on random and tie-heavy matrices and on one
// and two threads; the coordinates file and the geographic distances.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "stats/popgen/coordinates.h"
#include "stats/popgen/mantel.h"

namespace velk {
namespace {

PairTriangle FromRows(const std::vector<std::vector<long double>>& lower) {
  PairTriangle t(static_cast<uint32_t>(lower.size()) + 1);
  for (uint32_t i = 1; i < t.n; ++i)
    for (uint32_t j = 0; j < i; ++j) t.v[PairTriangle::Index(i, j)] = lower[i - 1][j];
  return t;
}

// r by the textbook formula: sums over the pairs, deviations from the means.
long double PlainR(const PairTriangle& x, const PairTriangle& y, const std::vector<uint32_t>& p) {
  long double sx = 0, sy = 0;
  const uint32_t n = x.n;
  const long double m = static_cast<long double>(n) * (n - 1) / 2;
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = 0; j < i; ++j) {
      sx += x.At(i, j);
      sy += y.At(p[i], p[j]);
    }
  const long double mx = sx / m, my = sy / m;
  long double sxy = 0, sxx = 0, syy = 0;
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = 0; j < i; ++j) {
      const long double a = x.At(i, j) - mx, b = y.At(p[i], p[j]) - my;
      sxy += a * b;
      sxx += a * a;
      syy += b * b;
    }
  return sxy / std::sqrt(sxx * syy);
}

struct PlainP {
  long double greater, two_sided;
};
PlainP PlainPValues(const PairTriangle& x, const PairTriangle& y, uint32_t perms, uint64_t seed) {
  std::vector<uint32_t> id(x.n), p;
  for (uint32_t i = 0; i < x.n; ++i) id[i] = i;
  const long double r = PlainR(x, y, id);
  uint32_t g = 0, t = 0;
  for (uint32_t k = 0; k < perms; ++k) {
    MantelPermutation(x.n, seed, k, p);
    const long double rk = PlainR(x, y, p);
    g += rk >= r - 1e-11L;
    t += std::fabs(rk) >= std::fabs(r) - 1e-11L;
  }
  return {static_cast<long double>(g + 1) / (perms + 1),
          static_cast<long double>(t + 1) / (perms + 1)};
}

TEST(Mantel, ROfAHandExample) {
  // Pairs (1,0), (2,0), (2,1): x = 1, 2, 3 and y = 2, 4, 7. Deviations -1, 0, 1 and -7/3, -1/3,
  // 8/3: r = 5 / sqrt(2 * 114 / 9) = 15 / sqrt(228).
  const PairTriangle x = FromRows({{1}, {2, 3}}), y = FromRows({{2}, {4, 7}});
  EXPECT_NEAR(PairCorrelation(x, y), 15 / std::sqrt(228.0L), 1e-17L);
  const PairLine line = PairRegression(x, y);
  EXPECT_NEAR(line.slope, 2.5L, 1e-17L);  // sxy / sxx = 5 / 2
  EXPECT_NEAR(line.intercept, 13.0L / 3 - 5, 1e-17L);
  EXPECT_TRUE(std::isnan(PairCorrelation(x, FromRows({{1}, {1, 1}}))));
}

TEST(Mantel, PermutationsAreShufflesOfTheirOwnStream) {
  std::vector<uint32_t> a, b, c;
  MantelPermutation(50, 9, 3, a);
  MantelPermutation(50, 9, 3, b);
  MantelPermutation(50, 9, 4, c);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  std::sort(c.begin(), c.end());
  for (uint32_t i = 0; i < 50; ++i) EXPECT_EQ(c[i], i);
}

// Random matrices, related or not; integer matrices with few values (many pairs tie, and many
// permutations give exactly the observed r); sizes around the vector widths of the kernels.
TEST(Mantel, AgreesWithAPlainCountOnOneAndTwoThreads) {
  std::mt19937 rng(3);
  struct Case {
    uint32_t n;
    int kind;  // 0 continuous, related; 1 continuous, unrelated; 2 few integer values
  };
  for (const Case c : {Case{5, 2}, Case{17, 0}, Case{33, 1}, Case{40, 2}, Case{61, 0}}) {
    PairTriangle x(c.n), y(c.n);
    std::normal_distribution<double> z(0, 1);
    for (size_t k = 0; k < x.v.size(); ++k) {
      if (c.kind == 2) {
        x.v[k] = rng() % 3;
        y.v[k] = rng() % 2;
      } else {
        x.v[k] = z(rng) + 10;
        y.v[k] = (c.kind == 0 ? 0.3 * x.v[k] : 0) + z(rng);
      }
    }
    const uint32_t perms = 299;
    const MantelResult one = RunMantel(x, y, {perms, 21, 1});
    const MantelResult two = RunMantel(x, y, {perms, 21, 2});
    EXPECT_EQ(one.p_greater, two.p_greater);
    EXPECT_EQ(one.p_two_sided, two.p_two_sided);
    std::vector<uint32_t> id(c.n);
    for (uint32_t i = 0; i < c.n; ++i) id[i] = i;
    EXPECT_NEAR(one.r, PlainR(x, y, id), 1e-15L);
    const PlainP plain = PlainPValues(x, y, perms, 21);
    EXPECT_EQ(one.p_greater, plain.greater) << c.n;
    EXPECT_EQ(one.p_two_sided, plain.two_sided) << c.n;
    EXPECT_EQ(one.done, perms);
  }
}

TEST(Mantel, BlocksGiveTiesThatCountAsAtLeastAsLarge) {
  // x depends only on the blocks {0..3} and {4..7}, and y = x: a permutation that keeps the
  // blocks (or swaps them) gives r = 1 exactly, one that does not gives less.
  const uint32_t n = 8;
  PairTriangle x(n);
  for (uint32_t i = 1; i < n; ++i)
    for (uint32_t j = 0; j < i; ++j) x.v[PairTriangle::Index(i, j)] = i / 4 == j / 4 ? 0.25L : 1;
  const uint32_t perms = 2000;
  const MantelResult r = RunMantel(x, x, {perms, 8, 2});
  EXPECT_NEAR(r.r, 1.0L, 1e-18L);
  const PlainP plain = PlainPValues(x, x, perms, 8);
  EXPECT_EQ(r.p_greater, plain.greater);
  // Keeping the blocks has probability 4! 4! 2! / 8! = 1 / 35: about 57 of 2000 permutations.
  EXPECT_GT(r.p_greater, 0.015L);
  EXPECT_LT(r.p_greater, 0.045L);
}

TEST(Mantel, CancelStops) {
  PairTriangle x(30), y(30);
  for (size_t k = 0; k < x.v.size(); ++k) x.v[k] = k % 7, y.v[k] = k % 5;
  const MantelResult r =
      RunMantel(x, y, {999, 1, 1}, [](uint64_t done, uint64_t) { return done < 40; });
  EXPECT_TRUE(r.cancelled);
  EXPECT_LT(r.done, 999u);
}

TEST(Coordinates, ReadsCsvAndTsv) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
    std::vector<double> first, second;
  };
  const Case cases[] = {
      {"name,latitude,longitude\r\nA,48.5,9.25\r\nB,-33.9,18.4\r\n",
       {"A", "B"},
       {48.5, -33.9},
       {9.25, 18.4}},
      {"name\tx\ty\n\nPop 1\t1\t2\n\"Pop, 2\"\t3.5\t-4\n", {"Pop 1", "Pop, 2"}, {1, 3.5}, {2, -4}},
      {"\n name , lat , lon\n  C , 1e1 , 2 \n", {"C"}, {10}, {2}},
  };
  for (const Case& c : cases) {
    const CoordinatesRead r = ParseCoordinates(c.text);
    ASSERT_TRUE(r.coordinates) << r.error;
    EXPECT_EQ(r.coordinates->names, c.names);
    EXPECT_EQ(r.coordinates->first, c.first);
    EXPECT_EQ(r.coordinates->second, c.second);
  }
}

TEST(Coordinates, RefusesWithAClearMessage) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "The coordinates file is empty."},
      {"name,lat,lon\n", "The coordinates file has a header but no places."},
      {"name,lat,lon\nA,1\n",
       "Line 2 of the coordinates file has 2 fields; each line needs a "
       "name and two coordinates."},
      {"name,lat,lon\nA,1,x\n",
       "Line 2 of the coordinates file has a coordinate that is not a "
       "number: \"x\"."},
      {"name,lat,lon\nA,1,2\nA,3,4\n", "Line 3 of the coordinates file names A a second time."},
      {"name,lat,lon\n,1,2\n", "Line 2 of the coordinates file has no name."},
  };
  for (const auto& [text, error] : cases) {
    const CoordinatesRead r = ParseCoordinates(text);
    EXPECT_FALSE(r.coordinates) << text;
    EXPECT_EQ(r.error, error);
  }
  Coordinates c{{"A", "B"}, {10, 91}, {0, 0}};
  EXPECT_EQ(FirstBadLatitudeLongitude(c), "B");
}

TEST(Coordinates, GreatCircleAndEuclideanDistances) {
  const Coordinates c{{"equator0", "equator90", "north", "south"}, {0, 0, 90, -90}, {0, 90, 0, 45}};
  const PairTriangle d = GeographicDistances(c, {0, 1, 2, 3}, GeoDistance::GreatCircle, false);
  const long double quarter = 6371 * std::numbers::pi_v<long double> / 2;
  EXPECT_NEAR(d.At(0, 1), quarter, 1e-9L);
  EXPECT_NEAR(d.At(0, 2), quarter, 1e-9L);
  EXPECT_NEAR(d.At(2, 3), 2 * quarter, 1e-9L);
  EXPECT_NEAR(d.At(1, 3), quarter, 1e-9L);
  // A place's order follows `order`, and log(1 + d) is taken on request.
  const Coordinates e{{"a", "b", "c"}, {0, 3, 0}, {0, 4, 1}};
  const PairTriangle f = GeographicDistances(e, {1, 0, 2}, GeoDistance::Euclidean, false);
  EXPECT_NEAR(f.At(0, 1), 5, 1e-18L);
  EXPECT_NEAR(f.At(0, 2), std::sqrt(18.0L), 1e-18L);
  EXPECT_NEAR(f.At(1, 2), 1, 1e-18L);
  const PairTriangle g = GeographicDistances(e, {1, 0, 2}, GeoDistance::Euclidean, true);
  EXPECT_NEAR(g.At(0, 1), std::log(6.0L), 1e-18L);
}

}  // namespace
}  // namespace velk
