// "Pairwise PhiPT..." and "Mantel Test..." end to end through ScriptedUi: the blocks in the
// analysis output file, the tab-separated files, the plot recorded, and the refusals, each with
// its message and nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::GroupEntry;
using testing::ReadFile;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;
using testing::WriteFile;

// Menu paths given to RunMenu, each caption spelled with its '&' accelerator marker exactly as it
// appears in the menu.
const std::vector<std::string> kPhipt = {"&Analysis", "Po&pulation Genetics", "&Pairwise PhiPT..."};
const std::vector<std::string> kMantel = {"&Analysis", "Po&pulation Genetics", "&Mantel Test..."};

// Puts "\r\n" after every line, the last one included, so the expected text has the analysis
// file's line ends. A final empty entry adds the closing blank line: {"x", ""} gives x followed by
// two CRLFs.
std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// AMOVA's worked example (Pop1 and Pop2, PhiPT 53 / 86 = 0.616279) and a copy of Pop2 (Pop3):
// Pop2 and Pop3 give PhiPT -1, Pop1 and Pop3 53 / 86 again.
void ThreePopulations(Program& p) {
  // Seven individuals at four loci. AllData holds all of them, and the three populations sit one
  // level below it, which is where the output says populations are taken from. Rows 5 and 6 repeat
  // rows 3 and 4, so Pop3 is a copy of Pop2.
  SetData(p, {"1100", "1110", "1000", "0011", "0111", "0011", "0111"});
  const auto& l = p.data.IndivLabels;
  p.GroupList = {GroupEntry("AllData", l), GroupEntry("AllData/Pop1", {l[0], l[1], l[2]}),
                 GroupEntry("AllData/Pop2", {l[3], l[4]}),
                 GroupEntry("AllData/Pop3", {l[5], l[6]})};
}

TEST(PairwisePhiptCommand, WritesBothMatricesAndTheTable) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  ThreePopulations(p);
  p.rng.Seed(4);
  // Edit1 is the number of permutations; 0 is reported as no permutation test. CheckBox1 asks for
  // the tab-separated file, whose name comes from the queued file answer, and the choice is kept
  // in settings.PhiptTsv.
  ui.QueueFields({{"Edit1", "0"}, {"CheckBox1", "true"}});
  ui.QueueFile("phipt.tsv");
  RunMenu(p, ui, kPhipt);
  EXPECT_EQ(ui.forms_shown(), std::vector<std::string>{"Pairwise PhiPT"});
  EXPECT_FALSE(ui.error_shown()) << ui.LastMessage();
  // The matrix is the lower triangle, rows 2 and 3 against columns 1 and 2, printed to six
  // decimals: 53 / 86 = 0.616279 for both pairs with Pop1, and -1.000000 for Pop2 and Pop3.
  EXPECT_EQ(ReadFile("analysis.txt"),
            Lines({"Pairwise PhiPT: one-level AMOVA of each pair of populations (Excoffier et al., "
                   "1992)",
                   "Individuals: 7  Loci: 4",
                   "Distance: number of loci at which two individuals differ (squared Euclidean)",
                   "Missing data: differences over the loci both individuals scored, scaled to 4 "
                   "loci",
                   "", "Populations (groups one level below AllData): 3",
                   "   1 AllData/Pop1: 3 individuals", "   2 AllData/Pop2: 2 individuals",
                   "   3 AllData/Pop3: 2 individuals", "", "PhiPT",
                   "                                     1           2",
                   "   2 Pop2                     0.616279",
                   "   3 Pop3                     0.616279   -1.000000", "",
                   "No permutation test (0 permutations)", ""}));
  // One row per pair in the same lower-triangle order, the later population first. Phi has 15
  // significant digits (53 / 86 = 0.616279069767442), and -1 is written without decimals.
  EXPECT_EQ(ReadFile("phipt.tsv"),
            Lines({"population1\tpopulation2\tPhiPT", "Pop2\tPop1\t0.616279069767442",
                   "Pop3\tPop1\t0.616279069767442", "Pop3\tPop2\t-1"}));
  EXPECT_EQ(ui.statuses().back(), "Pairwise PhiPT written to analysis output file");
  EXPECT_TRUE(p.settings.PhiptTsv);
}

TEST(PairwisePhiptCommand, PermutationsGiveTheSecondMatrix) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  ThreePopulations(p);
  p.rng.Seed(4);
  // RadioGroup1 1 picks the complete-loci rule for missing data, saved as PhiptMissingData 1; with
  // no missing cells all 4 loci remain. Only substrings are checked because the p-values and the
  // seed line depend on the permutations.
  ui.QueueFields({{"Edit1", "99"}, {"RadioGroup1", "1"}});
  RunMenu(p, ui, kPhipt);
  const std::string out = ReadFile("analysis.txt");
  EXPECT_NE(out.find("Missing data: only the 4 loci without missing data are used"),
            std::string::npos);
  EXPECT_NE(out.find("p-values (individuals permuted between the two populations of each pair)"),
            std::string::npos);
  EXPECT_NE(out.find("Permutations: 99 per pair   Seed: "), std::string::npos);
  EXPECT_EQ(p.settings.PhiptPermutations, 99u);
  EXPECT_EQ(p.settings.PhiptMissingData, 1);
  EXPECT_GT(ui.progress_calls(), 0u);
}

// Refusals: each shows its message in an "Error" box and writes nothing.
TEST(PairwisePhiptCommand, RefusesWithAMessageAndWritesNothing) {
  struct Case {
    std::string name;
    std::vector<std::string> groups;  // AllData/<name>: members by index
    std::vector<std::vector<int>> members;
    bool form_shown;
    std::string message;
  };
  // The first case is refused before the form appears, since a single population gives no pair.
  // The second is refused only after the form, when a population with one individual is found.
  const Case cases[] = {
      {"one population",
       {"Pop1"},
       {{0, 1, 2, 3}},
       false,
       "Pairwise PhiPT needs individuals in at least two groups one level below AllData."},
      {"a population of one",
       {"Pop1", "Pop2"},
       {{0, 1, 2}, {3}},
       true,
       "These populations have only one individual: AllData/Pop2. Pairwise PhiPT needs at least "
       "two individuals in every population."},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    // Each case has AllData over the four individuals plus its own populations, whose members are
    // given as indices into IndivLabels.
    SetData(p, {"1100", "1110", "1000", "0011"});
    const auto& l = p.data.IndivLabels;
    p.GroupList = {GroupEntry("AllData", l)};
    for (size_t g = 0; g < c.groups.size(); ++g) {
      AStr20 m;
      for (int i : c.members[g]) m.push_back(l[i]);
      p.GroupList.push_back(GroupEntry("AllData/" + c.groups[g], m));
    }
    // Edit1 is queued for every case so that the form, when shown, has an answer; form_shown then
    // tells whether the refusal came before or after it.
    ui.QueueFields({{"Edit1", "9"}});
    RunMenu(p, ui, kPhipt);
    EXPECT_EQ(ui.forms_shown().size(), c.form_shown ? 1u : 0u) << c.name;
    EXPECT_EQ(ui.LastMessage("Error"), c.message) << c.name;
    EXPECT_FALSE(std::filesystem::exists("analysis.txt")) << c.name;
  }
}

// Individuals 1 ... 5 on a line: x = 0, 1, 3, 6, 10.
const char* const kLineCoordinates =
    "name,x,y\nOTU1,0,0\nOTU2,1,0\nOTU3,3,0\nOTU4,6,0\nOTU5,10,0\n";

// Five individuals with a similarity matrix set directly. At is indexed from 1 and filled on and
// below the diagonal with 1 - 0.1 (i - j), so the genetic distance 1 - similarity is 0.1 (i - j);
// for OTU2 and OTU1 it is 0.1. Slot 0 is made current under the name "Jaccard", which the output
// repeats.
void SimilarityOfIndividuals(Program& p) {
  SetData(p, {"1100", "1110", "1000", "0011", "0111"});
  SimilarityMatrix m(5);
  for (uint32_t i = 1; i <= 5; ++i)
    for (uint32_t j = 1; j <= i; ++j) m.At(i, j) = i == j ? 1 : 1 - 0.1L * (i - j);
  p.sim_slots[0] = std::move(m);
  p.MakeSimilarityCurrent(0, "Jaccard");
}

TEST(MantelCommand, IndividualsAgainstEuclideanDistances) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SimilarityOfIndividuals(p);
  p.rng.Seed(2);
  WriteFile("places.csv", kLineCoordinates);
  // RadioGroup1 0 takes 1 - similarity between individuals and RadioGroup2 1 the Euclidean
  // distance of x and y, kept as MantelGeographic. The two file answers are used in order: first
  // the coordinates to open, then the table to save.
  ui.QueueFields(
      {{"RadioGroup1", "0"}, {"RadioGroup2", "1"}, {"Edit1", "99"}, {"CheckBox2", "true"}});
  ui.QueueFile("places.csv");
  ui.QueueFile("pairs.tsv");
  RunMenu(p, ui, kMantel);
  EXPECT_FALSE(ui.error_shown()) << ui.LastMessage();
  const std::string out = ReadFile("analysis.txt");
  // Genetic 0.1 (i - j), geographic x_i - x_j: r of (1,2,3,4,1,2,3,1,2,1) with
  // (1,3,6,10,2,5,9,3,7,4), by hand 0.9207... (checked against R's cor in the R test too).
  EXPECT_NE(out.find("Mantel test (Mantel, 1967)\r\n"), std::string::npos);
  EXPECT_NE(out.find("Genetic distance: 1 - similarity (Jaccard) between individuals"),
            std::string::npos);
  EXPECT_NE(out.find("Geographic distance: Euclidean distance between x and y"), std::string::npos);
  EXPECT_NE(out.find("Individuals: 5  Pairs: 10"), std::string::npos);
  EXPECT_NE(out.find("Permutations: 99   Seed: "), std::string::npos);
  const std::string tsv = ReadFile("pairs.tsv");
  // Cuts after the second "\r\n", leaving the header and the first pair: OTU2 and OTU1, with
  // genetic distance 0.1 and geographic distance 1 - 0 = 1.
  EXPECT_EQ(tsv.substr(0, tsv.find("\r\n", tsv.find("\r\n") + 2) + 2),
            "name1\tname2\tgenetic\tgeographic\r\nOTU2\tOTU1\t0.1\t1\r\n");
  // Exactly one Mantel plot is recorded, with one point per pair: 5 individuals give 5 * 4 / 2 =
  // 10.
  ASSERT_EQ(ui.views().size(), 1u);
  EXPECT_EQ(ui.views()[0].kind, ViewKind::Mantel);
  ASSERT_TRUE(ui.views()[0].mantel);
  EXPECT_EQ(ui.views()[0].mantel->x.size(), 10u);
  EXPECT_EQ(p.settings.MantelGeographic, 1);
  EXPECT_EQ(ui.file_requests()[0].title, "Open coordinates file");
}

TEST(MantelCommand, PopulationsWithPhiptAndGreatCircle) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  ThreePopulations(p);
  // Pop2 is named by its full path and the others by their last part, and all three are matched.
  // The points (0, 0), (0, 90) and (90, 0) are each 90 degrees of arc apart.
  WriteFile("pops.tsv",
            "population\tlatitude\tlongitude\nPop1\t0\t0\nAllData/Pop2\t0\t90\n"
            "Pop3\t90\t0\n");
  // RadioGroup1 1 takes pairwise PhiPT between populations, and Edit1 0 skips the permutations;
  // only the coordinates file is queued.
  ui.QueueFields({{"RadioGroup1", "1"}, {"Edit1", "0"}, {"CheckBox1", "true"}});
  ui.QueueFile("pops.tsv");
  RunMenu(p, ui, kMantel);
  EXPECT_FALSE(ui.error_shown()) << ui.LastMessage();
  const std::string out = ReadFile("analysis.txt");
  EXPECT_NE(out.find("Genetic distance: pairwise PhiPT between populations"), std::string::npos);
  EXPECT_NE(out.find("Geographic distance: log(1 + d), d the great-circle distance in km"),
            std::string::npos);
  EXPECT_NE(out.find("Populations: 3  Pairs: 3"), std::string::npos);
  // Every pair lies a quarter circle apart: the geographic matrix is constant and r undefined.
  EXPECT_NE(out.find("Pearson r =        Nan"), std::string::npos) << out;
  EXPECT_NE(out.find("No permutation test (0 permutations)"), std::string::npos);
}

TEST(MantelCommand, RefusesWithAMessageAndWritesNothing) {
  struct Case {
    std::string name, coordinates, message;
    bool similarity = true;
  };
  const Case cases[] = {
      {"unknown and missing names", "name,x,y\nOTU1,0,0\nOTU2,1,0\nOTU3,3,0\nOTU4,6,0\nOTU9,1,1\n",
       "These individuals have no coordinates in places.csv: OTU5. The coordinates file names "
       "individuals that are not in the analysis: OTU9. The Mantel test needs the same "
       "individuals in both matrices."},
      {"missing coordinates", "name,x,y\nOTU1,0,0\nOTU2,1,0\nOTU3,3,0\nOTU4,6,0\nOTU5,10\n",
       "Line 6 of the coordinates file has 2 fields; each line needs a name and two "
       "coordinates."},
      {"no latitude", "name,lat,lon\nOTU1,0,0\nOTU2,1,0\nOTU3,3,0\nOTU4,6,0\nOTU5,100,0\n",
       "The coordinates of OTU5 are no latitude and longitude in decimal degrees (latitude within "
       "-90 to 90, longitude within -360 to 360). Choose the Euclidean distance for x and y."},
      {"no similarity", kLineCoordinates,
       "The Mantel test with 1 - similarity needs a similarity matrix: calculate one with "
       "Standard, Minimum, Maximum or Average Similarity first.",
       false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    // The last case loads the same bands but no similarity matrix, so the matrix is the only thing
    // missing.
    if (c.similarity)
      SimilarityOfIndividuals(p);
    else
      SetData(p, {"1100", "1110", "1000", "0011", "0111"});
    WriteFile("places.csv", c.coordinates);
    ui.QueueFields({{"Edit1", "9"}});
    ui.QueueFile("places.csv");
    RunMenu(p, ui, kMantel);
    EXPECT_EQ(ui.LastMessage("Error"), c.message) << c.name;
    EXPECT_FALSE(std::filesystem::exists("analysis.txt")) << c.name;
    // No Mantel plot is recorded for any refusal.
    EXPECT_TRUE(ui.views().empty()) << c.name;
  }
}

}  // namespace
}  // namespace velk
