// The data-quality report: each kind of problem found on a small fixture that holds all of them,
// nothing found on a clean data set, and the section's exact layout.
#include "stats/data_quality.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/program.h"
#include "test_support.h"

namespace velk {
namespace {

// Six individuals (rows) over six loci. The first two share their codes, and their names differ
// only after 20 characters; C has the most missing cells; E has no band. L3 is monomorphic for
// presence, L4 for absence, L5 is missing everywhere (not monomorphic), L4 and L5 have no band.
const std::vector<std::string> kProblems = {
    "1010?1",  // LongIndividualName_01
    "1010?1",  // LongIndividualName_02
    "01?0??",  // C
    "1110?0",  // D
    "00?0?0",  // E
    "0110?1",  // F
};

DataSet Data(const std::vector<std::string>& rows, LabelList indiv, LabelList loci) {
  Program p;
  testing::SetData(p, rows);
  p.data.IndivLabels = std::move(indiv);
  p.data.LocusLabels = std::move(loci);
  return p.data;
}

std::vector<std::string> Names(const std::vector<uint32_t>& units, const LabelList& labels) {
  std::vector<std::string> names;
  for (uint32_t u : units) names.push_back(labels[u - 1]);
  return names;
}

std::vector<std::string> Names(const std::vector<UnitMissing>& units, const LabelList& labels) {
  std::vector<std::string> names;
  for (const UnitMissing& u : units)
    names.push_back(labels[u.unit - 1] + "=" + std::to_string(u.missing));
  return names;
}

TEST(DataQuality, FindsEachKindOfProblem) {
  // The reader keeps 20 characters of a name: both long names arrive as the same label.
  const DataSet d =
      Data(kProblems,
           {Str20("LongIndividualName_01"), Str20("LongIndividualName_02"), "C", "D", "E", "F"},
           {"L1", "L2", "L3", "L3", "L5", "L6"});  // locus 4 reuses a label
  const LabelList& ind = d.IndivLabels;
  const LabelList& loc = d.LocusLabels;
  const DataQuality q = ComputeDataQuality(ViewOf(d), ind, loc, 4);

  std::vector<std::string> monomorphic;
  for (const MonomorphicLocus& m : q.monomorphic)
    monomorphic.push_back(std::to_string(m.locus) + (m.presences ? "+" : "-"));
  std::vector<std::string> identical;
  for (const auto& set : q.identical_individuals) identical.push_back(Names(set, ind)[0]);
  std::vector<std::string> clashes;
  for (const auto* list : {&q.duplicate_individual_labels, &q.duplicate_locus_labels})
    for (const LabelClash& c : *list) {
      std::string units;
      for (uint32_t u : c.units) units += " " + std::to_string(u);
      clashes.push_back(c.label + ":" + units);
    }

  const struct {
    const char* kind;
    std::vector<std::string> found, expected;
  } cases[] = {
      // Capped at 4; equal counts keep their order.
      {"individuals with the most missing data",
       Names(q.most_missing_individuals, ind),
       {"C=3", "E=2", "LongIndividualName_0=1", "LongIndividualName_0=1"}},
      {"loci with the most missing data",
       Names(q.most_missing_loci, loc),
       {"L5=6", "L3=2", "L6=1"}},
      {"monomorphic loci", monomorphic, {"3+", "4-"}},
      {"individuals without any band", Names(q.individuals_without_band, ind), {"E"}},
      {"identical individuals", identical, {"LongIndividualName_0"}},
      {"duplicate labels", clashes, {"LongIndividualName_0: 1 2", "L3: 3 4"}},
      {"loci without a band", Names(q.loci_without_band, loc), {"L3", "L5"}},
      {"loci missing everywhere", Names(q.loci_all_missing, loc), {"L5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.found, c.expected) << c.kind;
  EXPECT_EQ(q.identical_individuals, (std::vector<std::vector<uint32_t>>{{1, 2}}));
  // D and F have one missing cell too, like the last two shown: the cap cut a tie of four.
  EXPECT_EQ(q.more_individuals_tied, 2u);
  EXPECT_EQ(q.more_loci_tied, 0u);
  EXPECT_EQ(q.missing, 9u);
  EXPECT_EQ(QualityMissingPercent(q), "25.00");
}

TEST(DataQuality, IdenticalSetsAreWholeAndInOrderOfTheirFirstMember) {
  // Three sets, the later rows first in sort order; a missing cell is a code like the others.
  const DataSet d = Data({"11", "0?", "01", "11", "0?", "11", "10"},
                         {"a", "b", "c", "d", "e", "f", "g"}, {"x", "y"});
  const DataQuality q = ComputeDataQuality(ViewOf(d), d.IndivLabels, d.LocusLabels);
  EXPECT_EQ(q.identical_individuals, (std::vector<std::vector<uint32_t>>{{1, 4, 6}, {2, 5}}));
}

TEST(DataQuality, ACleanDataSetHasNothingToReport) {
  const DataSet d = Data({"101", "011", "110"}, {"a", "b", "c"}, {"x", "y", "z"});
  const DataQuality q = ComputeDataQuality(ViewOf(d), d.IndivLabels, d.LocusLabels);
  EXPECT_EQ(q.missing, 0u);
  EXPECT_TRUE(q.most_missing_individuals.empty());
  EXPECT_TRUE(q.most_missing_loci.empty());
  EXPECT_TRUE(q.monomorphic.empty());
  EXPECT_TRUE(q.individuals_without_band.empty());
  EXPECT_TRUE(q.identical_individuals.empty());
  EXPECT_TRUE(q.duplicate_individual_labels.empty());
  EXPECT_TRUE(q.duplicate_locus_labels.empty());
  EXPECT_TRUE(q.loci_without_band.empty());
  EXPECT_EQ(QualityMissingPercent(q), "0.00");
}

TEST(DataQuality, TheSectionLayout) {
  const DataSet d = Data({"1?0", "1?0", "0?1"}, {"a", "a", "c"}, {});
  std::ostringstream out;
  WriteDataQuality(out, ComputeDataQuality(ViewOf(d), d.IndivLabels, d.LocusLabels), d.IndivLabels,
                   d.LocusLabels);
  EXPECT_EQ(out.str(),
            "Data Quality Report\r\n"
            "\r\n"
            "Individuals:  3\r\n"
            "Loci:         3\r\n"
            "Missing data: 33.33%\r\n"
            "\r\n"
            "Individuals with the most missing data:\r\n"
            "a 33.33 %\r\n"
            "a 33.33 %\r\n"
            "c 33.33 %\r\n"
            "\r\n"
            "Loci with the most missing data:\r\n"
            "Locus2 100.00 %\r\n"
            "\r\n"
            "Monomorphic loci: 0\r\n"
            "\r\n"
            "Individuals without any band: 0\r\n"
            "\r\n"
            "Sets of identical individuals: 1\r\n"
            "a, a\r\n"
            "\r\n"
            "Duplicate labels (labels keep their first 20 characters): 1\r\n"
            "Individuals 1, 2: a\r\n"
            "\r\n"
            "Loci without a band in any individual: 1\r\n"
            "Locus2 (missing in every individual)\r\n"
            "\r\n");
}

// A list cut inside a tie says how many more units share the last value shown; a cut below a
// tie (or no cut) adds nothing.
TEST(DataQuality, AListCutInsideATieSaysSo) {
  const DataSet d = Data({"1?0", "1?0", "0?1", "??1"}, {"a", "b", "c", "d"}, {});
  for (const auto& [shown, expected] : std::vector<std::pair<size_t, std::string>>{
           {2, "d 66.67 %\r\na 33.33 %\r\nand 2 more at 33.33 %\r\n\r\n"},
           {1, "d 66.67 %\r\n\r\n"},
           {4, "d 66.67 %\r\na 33.33 %\r\nb 33.33 %\r\nc 33.33 %\r\n\r\n"}}) {
    std::ostringstream out;
    WriteDataQuality(out, ComputeDataQuality(ViewOf(d), d.IndivLabels, d.LocusLabels, shown),
                     d.IndivLabels, d.LocusLabels);
    EXPECT_NE(out.str().find("Individuals with the most missing data:\r\n" + expected),
              std::string::npos)
        << shown << "\n"
        << out.str();
  }
}

TEST(DataQuality, AMatrixWithoutIndividualsOrLoci) {
  for (const auto& rows : {std::vector<std::string>{}, std::vector<std::string>{"", ""}}) {
    const DataSet d = Data(rows, {}, {});
    const DataQuality q = ComputeDataQuality(ViewOf(d), d.IndivLabels, d.LocusLabels);
    EXPECT_EQ(QualityMissingPercent(q), "0.00");
    EXPECT_TRUE(q.loci_all_missing.empty());
    std::ostringstream out;
    WriteDataQuality(out, q, d.IndivLabels, d.LocusLabels);
    EXPECT_NE(out.str().find("Missing data: 0.00%"), std::string::npos);
  }
}

}  // namespace
}  // namespace velk
