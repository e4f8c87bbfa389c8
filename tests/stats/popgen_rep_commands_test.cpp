// "Reproducibility From Replicates..." and "Clone Groups..." end to end through ScriptedUi: the
// blocks, the tables, the removals undone by "Restore Original Matrix" and noted in the record,
// the clone groups as groups, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "app/run_record.h"
#include "core/groups.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::GroupEntry;
using testing::ReadFile;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;

// Menu paths of the two commands, and of the restore command that undoes their removals.
const std::vector<std::string> kReplicates = {"&Analysis", "Po&pulation Genetics",
                                              "&Reproducibility From Replicates..."};
const std::vector<std::string> kClones = {"&Analysis", "Po&pulation Genetics", "&Clone Groups..."};
const std::vector<std::string> kRestore = {"&DataMatrix", "Restore &Original Matrix"};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A data set with named individuals, loaded as a file would be: AllData and the original copy.
void Named(Program& p, const std::vector<std::string>& rows, const LabelList& names) {
  // Sets the rows, replaces the labels with the given names and names the loci L1, L2, and so on.
  // It then takes the original copy that Restore Original Matrix later returns to, and resets
  // GroupList to AllData alone.
  SetData(p, rows);
  p.data.IndivLabels = names;
  p.data.LocusLabels.clear();
  for (uint32_t l = 1; l <= p.data.LocusCount; ++l)
    p.data.LocusLabels.push_back("L" + std::to_string(l));
  p.data.TakeOriginalCopy();
  p.GroupList = {GroupEntry("AllData", names)};
}

// The worked example of popgen_replicates_test.cpp with an individual C beside it: loci 2 and 3
// have error rate 1/2, loci 1, 4 and 5 none; 2 mismatches in 8 comparisons.
void WorkedExample(Program& p) {
  // A and A_R are compared at loci 1 to 3, since A misses locus 4 and A_R locus 5, with one
  // mismatch at locus 2: 1 / 3. B and B_R are compared at all 5 loci, with one mismatch at locus
  // 3: 1 / 5. C has no replicate.
  Named(p, {"110?1", "1001?", "01110", "01010", "11111"}, {"A", "A_R", "B", "B_R", "C"});
}

TEST(ReplicatesCommand, WritesTheErrorRatesAndTheTable) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  // Edit3 names the tab-separated table directly, so no file dialog answer is queued.
  ui.QueueFields({{"Edit3", "rates.tsv"}});
  RunMenu(p, ui, kReplicates);
  EXPECT_EQ(ui.forms_shown(), std::vector<std::string>{"Reproducibility From Replicates"});
  const std::string text = ReadFile("analysis.txt");
  // L2 is compared twice with one mismatch. L4 is compared only in the B pair because A misses it.
  // Each pair is listed replicate first, with its own counts and rate.
  for (const char* line :
       {"Error rates from replicated samples (Bonin et al., 2004)\r\n",
        "Replicates: individuals whose name ends with \"_R\"\r\n",
        "Replicate pairs: 2  Loci: 5\r\n",
        "Overall error rate: 0.250000000 (2 mismatches in 8 comparisons)\r\n",
        "Locus                   Compared  Mismatches    Error rate\r\n",
        "L2                             2           1   0.500000000\r\n",
        "L4                             1           0   0.000000000\r\n",
        "A_R                   A                              3           1   0.333333333\r\n",
        "B_R                   B                              5           1   0.200000000\r\n"})
    EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
  EXPECT_FALSE(Has(text, "Pairs with no locus"));
  // The table lists every locus, including L4 and L5, which are compared once, with rates to nine
  // decimals.
  EXPECT_EQ(ReadFile("rates.tsv"),
            "locus\tcompared\tmismatches\terror_rate\r\nL1\t2\t0\t0.000000000\r\n"
            "L2\t2\t1\t0.500000000\r\nL3\t2\t1\t0.500000000\r\nL4\t1\t0\t0.000000000\r\n"
            "L5\t1\t0\t0.000000000\r\n");
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{
                               "Error rates of 2 replicate pairs written to analysis output file"});
  EXPECT_EQ(p.data.IndivCount, 5);  // nothing removed unless asked
  EXPECT_EQ(p.replicates.pairs.size(), 2u);
}

TEST(ReplicatesCommand, ListsUnpairedReplicatesAndPairsWithNothingComparable) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // A and A_rep share no scored locus: A misses locus 3, A_rep loci 1 and 2. B and B_rep compare
  // at loci 1 and 2 with one mismatch, 1 / 2. X_rep has no X. No pair compares L3, so its rate
  // reads undefined instead of 0 / 0.
  Named(p, {"10?", "??1", "011", "11?", "0?1"}, {"A", "A_rep", "B", "B_rep", "X_rep"});
  ui.QueueFields({{"Edit1", "_rep"}});
  RunMenu(p, ui, kReplicates);
  const std::string text = ReadFile("analysis.txt");
  EXPECT_TRUE(Has(text, "Replicates without their individual: X_rep\r\n")) << text;
  EXPECT_TRUE(Has(text, "Pairs with no locus scored in both: A_rep - A\r\n")) << text;
  EXPECT_TRUE(Has(text, "L3                             0           0     undefined\r\n")) << text;
  EXPECT_TRUE(Has(text, "Overall error rate: 0.500000000 (1 mismatches in 2 comparisons)"));
  // The default analysis file name and the typed suffix are kept in settings and in replicates.
  EXPECT_EQ(p.settings.AnalysisFileName, "analysis.txt");
  EXPECT_EQ(p.replicates.suffix, "_rep");
}

TEST(ReplicatesCommand, PairsTheMembersOfTheGroupReplicates) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  p.GroupList.push_back(GroupEntry("AllData/Replicates", {"B_R"}));
  // RadioGroup1 1 pairs the members of AllData/Replicates instead of every name with the suffix.
  // Only B_R is a member, so only B's pair counts: 5 comparisons and 1 mismatch.
  ui.QueueFields({{"RadioGroup1", "1"}});
  RunMenu(p, ui, kReplicates);
  const std::string text = ReadFile("analysis.txt");
  EXPECT_TRUE(Has(text,
                  "Replicates: members of the group AllData/Replicates, each paired with "
                  "the individual of its name without \"_R\"\r\n"))
      << text;
  EXPECT_TRUE(Has(text, "Overall error rate: 0.200000000 (1 mismatches in 5 comparisons)"));
}

TEST(ReplicatesCommand, TheRemovalIsUndoneByRestoreAndRecorded) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  p.settings.ReproducibilityRecord = true;
  // CheckBox1 asks for the removal, and Edit2 is the threshold in percent. L2 and L3, at 50 %,
  // exceed 40 % and go, and so do the replicate samples A_R and B_R.
  ui.QueueFields({{"CheckBox1", "true"}, {"Edit2", "40"}});
  RunMenu(p, ui, kReplicates);
  const std::string removal = "Removing 2 loci with error rate >40.00% and 2 replicate samples";
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"A", "B", "C"}));
  EXPECT_EQ(p.data.LocusLabels, (LabelList{"L1", "L4", "L5"}));
  EXPECT_EQ(p.data.IndivCount, 3);
  EXPECT_EQ(p.data.LocusCount, 3u);
  // CellAt is indexed from 1, by individual and then locus: after the removal, B is individual 2
  // and L4 is locus 2.
  EXPECT_EQ(p.data.CellAt(2, 2), kPresent);  // B at L4
  EXPECT_EQ(p.data.CellAt(1, 2), kMissing);  // A at L4
  EXPECT_EQ(ui.statuses().back(), removal);
  EXPECT_EQ(p.record.filters, std::vector<std::string>{removal});
  const std::string text = ReadFile("analysis.txt");
  EXPECT_TRUE(Has(text, "\r\n" + removal + "\r\n")) << text;
  // The block's record was written before the removal; the next block carries it.
  EXPECT_TRUE(Has(text, "filters since loading: none}")) << text;
  ui.QueueFields({{"CheckBox1", "false"}});
  RunMenu(p, ui, kReplicates);  // no pairs left
  EXPECT_TRUE(Has(ui.LastMessage("Error"), "No replicate pair found"));

  // Restore returns to the copy taken in Named and adds its own line to the filters. The next
  // block's record lists that line numbered after the removal.
  RunMenu(p, ui, kRestore);
  EXPECT_EQ(p.data.IndivCount, 5);
  EXPECT_EQ(p.data.LocusCount, 5u);
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"A", "A_R", "B", "B_R", "C"}));
  EXPECT_EQ(p.record.filters, (std::vector<std::string>{removal, "Original data matrix restored"}));
  ui.QueueFields({{"CheckBox1", "false"}});
  RunMenu(p, ui, kReplicates);
  EXPECT_TRUE(Has(ReadFile("analysis.txt"),
                  "filters since loading: 1) " + removal + "; 2) Original data matrix restored}"));
}

TEST(ReplicatesCommand, RefusalsWriteNothing) {
  // Each case starts from WorkedExample, adds its groups and sets CurrentGroup. It then checks the
  // message, that no status was set, that the scratch directory stays empty and that no individual
  // was removed.
  const struct {
    const char* what;
    std::vector<dsfilterrec> groups;
    int32_t current = 0;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string message;
  } cases[] = {
      {"no pair",
       {},
       0,
       {{"Edit1", "_x"}},
       "No replicate pair found: no individual's name ends with \"_x\" while an individual of "
       "the same name without it is present. Nothing was written."},
      {"no group",
       {},
       0,
       {{"RadioGroup1", "1"}},
       "No group \"Replicates\": make one with the replicate samples in the Group Manager (or "
       "the data file's [Groups] block), or pair by the name suffix. Nothing was written."},
      {"unknown names",
       {GroupEntry("AllData/Replicates", {"A_R", "Z_R", "Q"})},
       0,
       {{"RadioGroup1", "1"}},
       "These members of the group AllData/Replicates name no individual of the data set: Z_R, "
       "Q. Nothing was written."},
      {"no member pairs",
       {GroupEntry("AllData/Replicates", {"C"})},
       0,
       {{"RadioGroup1", "1"}},
       "No replicate pair found: no member of the group AllData/Replicates has an individual of "
       "its name without \"_R\" beside it. Nothing was written."},
      {"removal under a selected group",
       {GroupEntry("AllData/Pop", {"A", "A_R", "B", "B_R", "C"})},
       1,
       {{"CheckBox1", "true"}},
       "The replicate samples cannot be removed while a group or a locus set is selected. Select "
       "\"AllData\" under \"Select Group Only\" and the locus set AllLoci first. Nothing was "
       "written."},
  };
  // The cases: a suffix that no name ends with; pairing by group with no group Replicates; members
  // Z_R and Q that name no individual, while A_R does; a group whose only member, C, has no
  // counterpart; and removal asked while CurrentGroup is 1 rather than 0.
  for (const auto& c : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    WorkedExample(p);
    for (const auto& g : c.groups) p.GroupList.push_back(g);
    p.data.CurrentGroup = c.current;
    ui.QueueFields(c.fields);
    RunMenu(p, ui, kReplicates);
    EXPECT_EQ(ui.LastMessage("Error"), c.message) << c.what;
    EXPECT_TRUE(ui.statuses().empty()) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.what;
    EXPECT_EQ(p.data.IndivCount, 5) << c.what;
  }
}

TEST(ReplicatesCommand, InvalidThresholdIsAskedAgain) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  // Two form answers are queued. 150 % is rejected with a message and the form is shown again,
  // where 60 % is accepted.
  ui.QueueFields({{"CheckBox1", "true"}, {"Edit2", "150"}});
  ui.QueueFields({{"Edit2", "60"}});
  RunMenu(p, ui, kReplicates);
  EXPECT_EQ(ui.forms_shown().size(), 2u);
  EXPECT_EQ(ui.LastMessage("Error"), "Invalid input. Please repeat.");
  EXPECT_EQ(p.data.LocusCount, 5u);  // no locus above 60 %
  // The replicate samples are still removed, which leaves 3 individuals.
  EXPECT_EQ(p.data.IndivCount, 3);
}

// Five individuals: A and its replicate A_R differ at one locus of ten (distance 0.1 as
// 1 - Jaccard would not be; the matrix is set here), B is 0.15 from A, C and D far away.
void CloneExample(Program& p) {
  // Clone Groups works from the similarity matrix, so the distances are set directly: similarity
  // is 1 - d, filled on and below the diagonal from index 1, and made current as "StdJaccard".
  // GroupList is AllData, North, South in that order, which later tests index.
  Named(p, {"1111111111", "1111111110", "1111111100", "0000000011", "0000000111"},
        {"A", "A_R", "B", "C", "D"});
  p.GroupList.push_back(GroupEntry("AllData/North", {"A", "A_R", "B"}));
  p.GroupList.push_back(GroupEntry("AllData/South", {"C", "D"}));
  const long double d[5][5] = {{0, 0.1L, 0.15L, 0.9L, 0.8L},
                               {0.1L, 0, 0.12L, 0.9L, 0.8L},
                               {0.15L, 0.12L, 0, 0.9L, 0.85L},
                               {0.9L, 0.9L, 0.9L, 0, 0.3L},
                               {0.8L, 0.8L, 0.85L, 0.3L, 0}};
  SimilarityMatrix& m = p.sim_slots[0];
  m = SimilarityMatrix(5);
  for (size_t i = 1; i <= 5; ++i)
    for (size_t j = 1; j <= i; ++j) m.At(i, j) = 1 - d[i - 1][j - 1];
  p.MakeSimilarityCurrent(0, "StdJaccard");
}

TEST(CloneGroupsCommand, WritesTheGroupsWithTheSuggestedThreshold) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  CloneExample(p);
  // The empty answer accepts the Replicates form as it stands. That run comes first so that the
  // pair A_R - A exists, and its distance 0.1 matches the threshold reported below.
  ui.QueueFields({});
  RunMenu(p, ui, kReplicates);  // finds A_R - A
  // Edit2 names the table; Edit1, the threshold, is left at its suggestion.
  ui.QueueFields({{"Edit2", "clones.tsv"}});
  RunMenu(p, ui, kClones);
  // Suggested 0.1: A and A_R join; B is 0.15 from A, too far under the farthest neighbour.
  const std::string text = ReadFile("analysis.txt");
  for (const char* line :
       {"Clone groups: individuals within a distance threshold\r\n",
        "Matrix: StdJaccard  Individuals: 5  Distance: 1 - similarity\r\n",
        "Threshold: 0.100000000  Rule: farthest neighbour (complete linkage)\r\n",
        "Clone groups: 1 (2 individuals)  Lineages in all (single individuals included): 4\r\n",
        "  Clones/1 (2): A, A_R\r\n"})
    EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
  // Every individual gets a lineage, numbered here in individual order; those that stand alone
  // have clone_group NA.
  EXPECT_EQ(ReadFile("clones.tsv"),
            "individual\tlineage\tlineage_size\tclone_group\r\nA\t1\t2\tClones/1\r\n"
            "A_R\t1\t2\tClones/1\r\nB\t2\t1\tNA\r\nC\t3\t1\tNA\r\nD\t4\t1\tNA\r\n");
  EXPECT_EQ(ui.statuses().back(), "1 clone groups written to analysis output file");
  EXPECT_EQ(p.GroupList.size(), 3u);  // no groups added unless asked
}

TEST(CloneGroupsCommand, AddsTheGroupsWhichRoundTripThroughTheGroupsBlock) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  CloneExample(p);
  p.GroupList.push_back(GroupEntry("AllData/Clones/7", {"C"}));  // an earlier run's: replaced
  // At 0.3, A, A_R and B lie within 0.15 of each other, and C and D are exactly 0.3 apart, so both
  // sets form groups and the limit is inclusive. RadioGroup2 1 adds the groups.
  ui.QueueFields({{"Edit1", "0.3"}, {"RadioGroup1", "1"}, {"RadioGroup2", "1"}});
  RunMenu(p, ui, kClones);
  // Five groups remain: AllData, North, South and the two new ones; the earlier AllData/Clones/7
  // is gone rather than kept beside them.
  ASSERT_EQ(p.GroupList.size(), 5u);
  EXPECT_EQ(p.GroupList[3].Name, "AllData/Clones/1");
  EXPECT_EQ(p.GroupList[3].Members, (AStr20{"A", "A_R", "B"}));
  EXPECT_EQ(p.GroupList[4].Name, "AllData/Clones/2");
  EXPECT_EQ(p.GroupList[4].Members, (AStr20{"C", "D"}));
  EXPECT_EQ(ui.statuses().back(),
            "2 clone groups added as groups AllData/Clones/1 to AllData/Clones/2");
  // The group menu lists every group except AllData.
  EXPECT_EQ(ui.group_menu(), (std::vector<std::string>{"AllData/North", "AllData/South",
                                                       "AllData/Clones/1", "AllData/Clones/2"}));
  // The data file's [Groups] block carries them and reads back the same.
  testing::RecordingReporter reporter;
  std::ostringstream block;
  // The groups block is written to a file and read back. Each group must return in order, with the
  // same name and members, and no error may be reported.
  WriteGroupsBlock(block, p.GroupList, reporter);
  testing::WriteFile("data.txt", block.str());
  TDynFilterArray read;
  uint32_t manager = 0;
  ReadGroupsBlock("data.txt", read, p.data, manager, reporter);
  ASSERT_EQ(read.size(), p.GroupList.size());
  for (size_t g = 0; g < read.size(); ++g) {
    EXPECT_EQ(read[g].Name, p.GroupList[g].Name);
    EXPECT_EQ(read[g].Members, p.GroupList[g].Members);
  }
  EXPECT_TRUE(reporter.errors.empty());
}

TEST(CloneGroupsCommand, CloneCorrectionKeepsOnePerGroupAndPopulation) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  CloneExample(p);
  // Nearest neighbour at 0.3 joins A, A_R, B (North) and C, D (South); the group of C and D is
  // also split by population when D moves to North.
  p.GroupList[2].Members = {"C"};
  p.GroupList[1].Members.push_back("D");
  // RadioGroup1 0 is nearest neighbour, and RadioGroup2 2 keeps one individual per clone group and
  // population. {A, A_R, B} lies wholly in North and keeps A. {C, D} spans South and North and
  // keeps both, so A_R and B go.
  ui.QueueFields({{"Edit1", "0.3"}, {"RadioGroup1", "0"}, {"RadioGroup2", "2"}});
  RunMenu(p, ui, kClones);
  const std::string removal =
      "Removing 2 individuals: one kept per clone group and population (distance <= "
      "0.300000000, nearest neighbour (single linkage); populations one level below AllData)";
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"A", "C", "D"}));
  EXPECT_EQ(ui.statuses().back(), removal);
  EXPECT_EQ(p.record.filters, std::vector<std::string>{removal});
  EXPECT_TRUE(Has(ReadFile("analysis.txt"), removal + "\r\n"));
  RunMenu(p, ui, kRestore);
  // Restore brings back all five individuals and appends its line to the record.
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"A", "A_R", "B", "C", "D"}));
  EXPECT_EQ(p.record.filters.back(), "Original data matrix restored");
}

TEST(CloneGroupsCommand, CloneCorrectionByTheLevelChosen) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  CloneExample(p);
  // Two levels below AllData: A alone in a, A_R and B in b; C and D in no such group, which
  // makes them one population.
  p.GroupList.push_back(GroupEntry("AllData/North/a", {"A"}));
  p.GroupList.push_back(GroupEntry("AllData/North/b", {"A_R", "B"}));
  // ComboBox1 1 picks the second level, stored as population_level 3. {A, A_R, B} spans a and b,
  // so it keeps A and A_R. C and D belong to no such group and share one population, so only C is
  // kept.
  ui.QueueFields(
      {{"Edit1", "0.3"}, {"RadioGroup1", "0"}, {"RadioGroup2", "2"}, {"ComboBox1", "1"}});
  RunMenu(p, ui, kClones);
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"A", "A_R", "C"}));
  EXPECT_EQ(p.replicates.population_level, 3);
  EXPECT_TRUE(Has(ui.statuses().back(), "; populations two levels below AllData)"))
      << ui.statuses().back();
}

TEST(CloneGroupsCommand, RefusalsWriteNothing) {
  {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    WorkedExample(p);
    // WorkedExample has no similarity matrix, so the command refuses before showing any form.
    RunMenu(p, ui, kClones);
    EXPECT_EQ(ui.LastMessage("Error"),
              "No similarity matrix has been calculated yet. Calculate one with Standard, "
              "Minimum, Maximum or Average Similarity first.");
    EXPECT_TRUE(ui.forms_shown().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
  {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    CloneExample(p);
    p.data.CurrentGroup = 1;
    ui.QueueFields({{"RadioGroup2", "2"}});
    // Removal (RadioGroup2 2) with CurrentGroup 1 selected is refused, and nothing is written or
    // removed.
    RunMenu(p, ui, kClones);
    EXPECT_EQ(ui.LastMessage("Error"),
              "Individuals cannot be removed while a group or a locus set is selected. Select "
              "\"AllData\" under \"Select Group Only\" and the locus set AllLoci first. Nothing "
              "was written.");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(p.data.IndivCount, 5);
  }
  {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    CloneExample(p);
    // A threshold of -1 is rejected with the repeat message, and nothing is written.
    ui.QueueFields({{"Edit1", "-1"}});
    RunMenu(p, ui, kClones);  // the same rejected value again: ends as if cancelled
    EXPECT_EQ(ui.LastMessage("Error"), "Invalid input. Please repeat.");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

}  // namespace
}  // namespace velk
