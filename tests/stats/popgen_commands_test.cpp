// "Gene Diversity and Fst..." and "Private and Common Bands..." end to end through ScriptedUi and
// velk-batch scripts: the guide's worked example, the tab-separated tables, refusals, cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "test_support.h"
#include "util/threads.h"

namespace velk {
namespace {

using testing::GroupEntry;
using testing::ReadFile;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;

const std::vector<std::string> kDiversity = {"&Analysis", "Po&pulation Genetics",
                                             "&Gene Diversity and Fst..."};
const std::vector<std::string> kBands = {"&Analysis", "Po&pulation Genetics",
                                         "Private and Common &Bands..."};

// The guide's worked example: two populations of four individuals, three loci.
void WorkedExample(Program& p) {
  // Each string is one individual with one character per locus, and the first four individuals
  // form A and the last four B. So locus 1 shows the band in three of A and in none of B, locus 2
  // in three of each, and locus 3 in all of A and three of B.
  SetData(p, {"011", "101", "111", "111", "001", "010", "011", "011"});
  const auto& l = p.data.IndivLabels;
  // The root group AllData holds every individual, and the two groups one level below it are the
  // populations the commands analyse.
  p.GroupList = {GroupEntry("AllData", l), GroupEntry("AllData/A", {l[0], l[1], l[2], l[3]}),
                 GroupEntry("AllData/B", {l[4], l[5], l[6], l[7]})};
}

// Plain substring test; the expectations below match fragments of the report rather than whole
// files.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The numbers of the guide's hand computation (square root, Fis 0): q = 1/2 where one of four
// lacks the band, Var(q) = (1 - x) / 4N = 3/64; Ht = 1.34375 / 3, Hw = 1.1875 / 3,
// Fst = 0.15625 / 1.34375 = 5/43; Nei's I = 0.5 / (2/3) = 3/4, unbiased I = 24/29.
TEST(GeneDiversityCommand, ReproducesTheWorkedExampleOfTheGuide) {
  // The files are read back by bare name while the scratch directory object is alive, so each test
  // sees only the files of its own run.
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  // Edit2 and Edit3 are the bootstrap and permutation counts (the seeded test below gives them 300
  // and 99 and finds both in the report), so zeros leave only the point estimates.
  const testing::ScriptRun run =
      testing::RunScriptText(p, ui,
                             "fields Edit2=0 Edit3=0 CheckBox2=true\n"
                             "run Analysis > Population Genetics > Gene Diversity and Fst...\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Exactly one dialog is shown, so the script's fields were applied to it and nothing else asked
  // for input.
  EXPECT_EQ(ui.forms_shown(), std::vector<std::string>{"Gene Diversity and Fst"});
  const std::string a = ReadFile("analysis.txt");
  EXPECT_TRUE(Has(a, "Individuals: 8  Loci: 3  Populations (groups one level below AllData): 2"))
      << a;
  // n, polymorphic loci, % polymorphic, band frequency 2.5/3, Hj 1/3 (S.E. 1/6), uHj 1.1875/3.
  EXPECT_TRUE(Has(a,
                  "  1 AllData/A        4       2   66.67    0.833333    0.333333    "
                  "0.166667    0.395833"))
      << a;
  // B lacks the band at locus 1 in all four, so q = 1 and 2pq = 0 there, while loci 2 and 3 give
  // 1/2 each: the same Hj, S.E. and uHj as A, but band frequency (0 + 3/4 + 3/4) / 3 = 0.5.
  EXPECT_TRUE(Has(a,
                  "  2 AllData/B        4       2   66.67    0.500000    0.333333    "
                  "0.166667    0.395833"));
  EXPECT_TRUE(Has(a, "  1 AllData/A       0.462098"));  // 2 ln 2 / 3
  // Per locus, Ht = 2 qbar (1 - qbar) + 2 Var(qbar) with Var(qbar) the sum of the two variances
  // over 4: locus 1 has qbar 3/4 and 0.3984375, locus 2 has qbar 1/2 and 0.546875, locus 3 has
  // qbar 1/4 and 0.3984375, summing to 1.34375. Lines end in CR LF.
  EXPECT_TRUE(Has(a, "Ht     = 0.447916667\r\n"));
  EXPECT_TRUE(Has(a, "Hw     = 0.395833333\r\n"));
  // Hb is Ht - Hw = 0.15625 / 3.
  EXPECT_TRUE(Has(a, "Hb     = 0.052083333\r\n"));
  EXPECT_TRUE(Has(a, "Fst    = 0.116279070\r\n"));
  EXPECT_TRUE(Has(a, "No permutation test (0 permutations)"));
  // Over the three loci the cross sum of p p' + q q' is 1.5 and each population's own sum of p^2 +
  // q^2 is 2, so I = 1.5 / 2 = 0.75 and the distance is -ln 0.75.
  EXPECT_TRUE(
      Has(a, "Nei's (1972) genetic identity\r\n                1\r\n   2  0.750000000\r\n"));
  EXPECT_TRUE(
      Has(a, "Nei's (1972) genetic distance\r\n                1\r\n   2  0.287682072\r\n"));
  // The unbiased version replaces each own sum by the sum of 1 - uHj per locus, 1.8125 for both,
  // so I = 1.5 / 1.8125 = 24/29 and the distance is -ln(24/29).
  EXPECT_TRUE(Has(
      a, "Nei's (1978) unbiased genetic distance\r\n                1\r\n   2  0.189242000\r\n"));
  // The same table for R.
  ASSERT_EQ(ui.file_requests().size(), 1u);
  // The tab-separated table carries nine decimals where the report rounds, and adds a Loci column
  // (3 here) that the report's row lacks.
  const std::string tsv = ReadFile("gene_diversity.tsv");
  EXPECT_TRUE(Has(tsv, "Population\tn\tLoci\tPolymorphic\tPercentPolymorphic\tBandFrequency\tHj"));
  EXPECT_TRUE(Has(tsv,
                  "AllData/A\t4\t3\t2\t66.666666667\t0.833333333\t0.333333333\t0.166666667\t"
                  "0.395833333\t"));
  EXPECT_EQ(ui.statuses().back(), "Gene diversity and Fst written to analysis output file");
}

// With the program's generator seeded alike, the bootstrap and permutation run must write a
// byte-identical report on one and on two threads.
TEST(GeneDiversityCommand, RecordsTheSeedAndGivesTheSameFileOnOneAndTwoThreads) {
  std::string files[2];
  for (unsigned threads : {1u, 2u}) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    // Nine individuals at four loci, split into three populations of sizes 4, 3 and 2.
    SetData(p, {"0110", "1011", "1110", "1101", "0011", "0100", "0111", "0010", "1001"});
    const auto& l = p.data.IndivLabels;
    p.GroupList = {GroupEntry("AllData", l), GroupEntry("AllData/A", {l[0], l[1], l[2], l[3]}),
                   GroupEntry("AllData/B", {l[4], l[5], l[6]}),
                   GroupEntry("AllData/C", {l[7], l[8]})};
    p.rng.Seed(11);
    // The default thread count is global state, so it is saved here and restored after the run to
    // leave other tests unaffected.
    const unsigned before = DefaultThreads();
    SetDefaultThreads(threads);
    // RadioGroup2 is given here by caption; the refusal cases give it by index, 1 for Lynch &
    // Milligan and 2 for Bayesian, as their messages show.
    ui.QueueFields({{"Edit2", "300"}, {"Edit3", "99"}, {"RadioGroup2", "Bayesian"}});
    RunMenu(p, ui, kDiversity);
    SetDefaultThreads(before);
    // threads is 1 or 2, so the two reports land in files[0] and files[1].
    files[threads - 1] = ReadFile("analysis.txt");
    EXPECT_TRUE(Has(files[threads - 1], "S.E. from 300 bootstrap replicates over loci"));
    EXPECT_TRUE(Has(files[threads - 1], "(99 permutations of individuals among populations)"));
    EXPECT_TRUE(Has(files[threads - 1], "Bayesian, Zhivotovsky (1999)"));
    EXPECT_GT(ui.progress_calls(), 0u);
  }
  EXPECT_EQ(files[0], files[1]);
}

TEST(GeneDiversityCommand, RefusesWithAMessageAndWritesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    // Indices into the individual labels; population g becomes the group AllData/P(g + 1), which
    // is the name the messages quote.
    std::vector<std::vector<int>> pops;  // members by index
    std::vector<std::pair<std::string, std::string>> fields;
    std::string message;
  };
  // Each case breaks one rule: a single population, a population of one, only monomorphic loci,
  // Lynch & Milligan with populations of two (never 3 band-absent), Bayesian with a nonzero Fis
  // (Edit1), and Fis outside its range.
  const std::vector<Case> cases = {
      {"one population",
       {"01", "10", "11"},
       {{0, 1, 2}},
       {},
       "Gene diversity and Fst need at least two populations, and the individuals analysed form "
       "only one."},
      {"a population of one",
       {"01", "10", "11"},
       {{0, 1}, {2}},
       {},
       "The population AllData/P2 has only one individual: every population needs at least "
       "two."},
      {"no polymorphic locus",
       {"01", "01", "01", "01"},
       {{0, 1}, {2, 3}},
       {},
       "No locus is polymorphic in the individuals analysed (every locus shows the band in all "
       "of them or in none), so gene diversity and Fst cannot be computed."},
      {"Lynch & Milligan leave no locus",
       {"01", "10", "11", "10"},
       {{0, 1}, {2, 3}},
       {{"RadioGroup2", "1"}},
       "No locus has at least 3 band-absent individuals in every population, so Lynch & "
       "Milligan's rule leaves no locus. Choose the square-root or the Bayesian estimate."},
      {"Bayesian with Fis",
       {"01", "10", "11", "10"},
       {{0, 1}, {2, 3}},
       {{"RadioGroup2", "2"}, {"Edit1", "0.2"}},
       "The Bayesian estimate assumes Hardy-Weinberg proportions: set Fis to 0 or choose another "
       "estimate."},
      {"Fis out of range",
       {"01", "10", "11", "10"},
       {{0, 1}, {2, 3}},
       {{"Edit1", "1.5"}},
       "Invalid input. Please repeat."},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    SetData(p, c.rows);
    const auto& l = p.data.IndivLabels;
    p.GroupList = {GroupEntry("AllData", l)};
    for (size_t g = 0; g < c.pops.size(); ++g) {
      AStr20 members;
      for (int i : c.pops[g]) members.push_back(l[i]);
      p.GroupList.push_back(GroupEntry("AllData/P" + std::to_string(g + 1), members));
    }
    // Cases without fields run the dialog with its defaults.
    if (!c.fields.empty()) ui.QueueFields(c.fields);
    RunMenu(p, ui, kDiversity);
    EXPECT_EQ(ui.LastMessage("Error"), c.message) << c.what;
    // A refused run must not leave an analysis file behind.
    EXPECT_FALSE(std::filesystem::exists("analysis.txt")) << c.what;
  }
}

TEST(GeneDiversityCommand, CancelWritesNothing) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  // 5000 bootstraps keep the run going long enough for the cancel requested at progress call 10 to
  // take effect before it ends.
  ui.QueueFields({{"Edit2", "5000"}, {"Edit3", "0"}});
  ui.CancelProgressAt(10);
  RunMenu(p, ui, kDiversity);
  EXPECT_FALSE(std::filesystem::exists("analysis.txt"));
  // rfind(prefix, 0) == 0 is a starts-with test; the count of finished replicates after the prefix
  // varies and is not checked.
  EXPECT_EQ(ui.statuses().back().rfind("Gene diversity cancelled after ", 0), 0u);
}

TEST(GeneDiversityCommand, ListsFrequenciesPerLocus) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  ui.QueueFields({{"Edit2", "0"}, {"Edit3", "0"}, {"CheckBox1", "true"}});
  RunMenu(p, ui, kDiversity);
  // SplitLines keeps the CR of each CR LF line, hence the trailing \r on the heading and rows
  // compared here.
  const std::vector<std::string> lines = testing::SplitLines(ReadFile("analysis.txt"));
  const auto head = std::find(lines.begin(), lines.end(),
                              "Band frequency and null-allele frequency q per locus and "
                              "population:\r");
  // This also fails when the heading is missing, since find then returns end.
  ASSERT_LT(head + 5, lines.end());
  // Locus 1: A 3/4 with the band, q = 1/2; B none, q = 1. Locus 3: A all, q = 0; B 3/4.
  EXPECT_EQ(head[2].substr(22), "  0.750000  0.500000  0.000000  1.000000\r");
  // Locus 2: three of four carry the band in both populations, so both q are 1/2.
  EXPECT_EQ(head[3].substr(22), "  0.750000  0.500000  0.750000  0.500000\r");
  EXPECT_EQ(head[4].substr(22), "  1.000000  0.000000  0.750000  0.500000\r");
}

TEST(GeneDiversityCommand, SecondLevelAndASelectedGroup) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  const auto& l = p.data.IndivLabels;
  p.GroupList.push_back(GroupEntry("AllData/A/a1", {l[0], l[1]}));
  p.GroupList.push_back(GroupEntry("AllData/A/a2", {l[2], l[3]}));
  p.GroupList.push_back(GroupEntry("AllData/B/b1", {l[4], l[5]}));
  p.GroupList.push_back(GroupEntry("AllData/B/b2", {l[6], l[7]}));
  // RadioGroup1 = 1 moves the populations one level down, to the four two-individual groups a1,
  // a2, b1 and b2.
  ui.QueueFields({{"RadioGroup1", "1"}, {"Edit2", "0"}, {"Edit3", "0"}});
  RunMenu(p, ui, kDiversity);
  const std::string a = ReadFile("analysis.txt");
  EXPECT_TRUE(Has(a, "Populations (groups two levels below AllData): 4")) << a;
  EXPECT_TRUE(Has(a, "AllData/B/b2"));
}

TEST(PrivateBandsCommand, TablesTheWorkedExampleAndListsPrivateBandsByName) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  // The locus labels are what the private-band list prints instead of locus numbers.
  p.data.LocusLabels = {Str20("E32M47-101"), Str20("E32M47-140"), Str20("E35M48-212")};
  const testing::ScriptRun run =
      testing::RunScriptText(p, ui,
                             "fields CheckBox1=true\n"
                             "run Analysis > Population Genetics > Private and Common Bands...\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string a = ReadFile("analysis.txt");
  // A: bands at all three loci, the first private (B never shows it), which is also the one
  // locally common band at the 50 % level; uHe = 8/7 * 2pq: (4/7 + 4/7 + 0) / 3 = 8/21.
  EXPECT_TRUE(Has(a,
                  "AllData/A        4       3       3        1        0        1    "
                  "0.380952"))
      << a;
  // B shows the band at loci 2 and 3 only, none private and none locally common; each has f = 3/4,
  // so q = 1/2 and 8/7 * 1/2 = 4/7, again 8/21.
  EXPECT_TRUE(Has(a,
                  "AllData/B        4       2       2        0        0        0    "
                  "0.380952"));
  // Locus 1 is private to A, so it is listed under A by its label; B has none.
  EXPECT_TRUE(
      Has(a, "Private bands:\r\n  AllData/A: 1\r\n    E32M47-101\r\n  AllData/B: none\r\n"));
  const std::string tsv = ReadFile("bands.tsv");
  EXPECT_TRUE(Has(tsv, "AllData/A\t4\t3\t3\t1\t0\t1\t0.380952381\t"));
}

TEST(PrivateBandsCommand, RefusesOnePopulation) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"01", "10"});
  // The only group below AllData holds everyone, so there is a single population and the command
  // refuses.
  p.GroupList = {GroupEntry("AllData", p.data.IndivLabels),
                 GroupEntry("AllData/P", p.data.IndivLabels)};
  RunMenu(p, ui, kBands);
  EXPECT_EQ(ui.LastMessage("Error"),
            "Private and common bands need at least two populations, and the individuals "
            "analysed form only one.");
  EXPECT_FALSE(std::filesystem::exists("analysis.txt"));
}

}  // namespace
}  // namespace velk
