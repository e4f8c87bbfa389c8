// "&Analysis" > "A&MOVA..." end to end through ScriptedUi: the dialog, the settings, the block
// in the analysis output file, refusals and cancelling.
#include <gtest/gtest.h>

#include "app/batch/scripted_ui.h"
#include "app/forms/amova.h"
#include "app/menu.h"
#include "app/settings_table.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::GroupEntry;
using testing::ReadFile;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;

// Menu path handed to RunMenu, with each caption written with its ampersand as the menu holds it.
const std::vector<std::string> kAmova = {"&Analysis", "A&MOVA..."};

// The worked example of amova_test.cpp: Phi_PT = 53 / 86.
void WorkedExample(Program& p) {
  // Five individuals at four loci. The first three rows form Pop1 and the last two form Pop2.
  // Within-population SSD 1.833 = 4/3 + 1/2: in Pop1 the pair differences 1 + 1 + 2 = 4 are
  // divided by its 3 members, and in Pop2 the single difference 1 is divided by 2.
  SetData(p, {"1100", "1110", "1000", "0011", "0111"});
  p.GroupList = {GroupEntry("AllData", p.data.IndivLabels),
                 GroupEntry("AllData/Pop1", {"OTU1", "OTU2", "OTU3"}),
                 GroupEntry("AllData/Pop2", {"OTU4", "OTU5"})};
}

// Each entry, the last included, is followed by CR LF. A final "" entry therefore stands for a
// blank line at the end of the file.
std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

TEST(AmovaCommand, WritesTheBlockOfTheWorkedExample) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  // Fixes the generator so the run repeats. With 0 permutations the expected block has no seed
  // line.
  p.rng.Seed(4);
  ui.QueueFields({{"Edit1", "0"}});
  RunMenu(p, ui, kAmova);
  // A single form shown means the first input was accepted and the dialog was not asked again.
  EXPECT_EQ(ui.forms_shown(), std::vector<std::string>{"AMOVA"});
  EXPECT_EQ(p.settings.AmovaPermutations, 0u);
  // The whole block is compared byte for byte. Worked numbers: 0.981481481 / 1.592592593 = 61.63
  // %, and that ratio is Phi_PT = 53/86 = 0.616279070.
  EXPECT_EQ(ReadFile("analysis.txt"),
            Lines({"AMOVA, analysis of molecular variance (Excoffier et al., 1992)",
                   "Individuals: 5  Loci: 4",
                   "Distance: number of loci at which two individuals differ (squared Euclidean)",
                   "Missing data: differences over the loci both individuals scored, scaled to 4 "
                   "loci",
                   "", "Populations (groups one level below AllData): 2",
                   "  AllData/Pop1: 3 individuals", "  AllData/Pop2: 2 individuals", "",
                   "Source                        df               SSD               MSD        "
                   "  Variance         %",
                   "Among Pops                     1       2.966666667       2.966666667       "
                   "0.981481481   61.63 %",
                   "Within Pops                    3       1.833333333       0.611111111       "
                   "0.611111111   38.37 %",
                   "Total                          4       4.800000000       1.200000000       "
                   "1.592592593  100.00 %",
                   "", "Phi_PT = 0.616279070", "No permutation test (0 permutations)", ""}));
  // Exactly two statuses, in this order: one before the calculation and one after the file is
  // written.
  EXPECT_EQ(ui.statuses(),
            (std::vector<std::string>{"Calculating AMOVA (one level) with 0 permutations",
                                      "AMOVA written to analysis output file"}));
}

TEST(AmovaCommand, PermutationsTwoLevelsAndSettingsFromTheDialog) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // Eight individuals at six loci, split into two regions of two populations each. The label order
  // decides which rows the l[...] indices below pick.
  SetData(p, {"110000", "111000", "110100", "101000", "000011", "000111", "001011", "000110"});
  const auto& l = p.data.IndivLabels;
  p.GroupList = {GroupEntry("AllData", l),
                 GroupEntry("AllData/R1", {l[0], l[1], l[2], l[3]}),
                 GroupEntry("AllData/R2", {l[4], l[5], l[6], l[7]}),
                 GroupEntry("AllData/R1/a", {l[0], l[1]}),
                 GroupEntry("AllData/R1/b", {l[2], l[3]}),
                 GroupEntry("AllData/R2/c", {l[4], l[5]}),
                 GroupEntry("AllData/R2/d", {l[6], l[7]})};
  ASSERT_EQ(SetSetting(p, "AmovaPermutations", "49"), SetResult::Ok);
  ui.QueueFields({{"RadioGroup1", "1"}, {"RadioGroup2", "1"}});
  RunMenu(p, ui, kAmova);
  EXPECT_EQ(p.settings.AmovaLevels, 2);
  EXPECT_EQ(p.settings.AmovaMissingData, 1);
  EXPECT_EQ(GetSetting(p, "AmovaPermutations"), "49");
  const std::string text = ReadFile("analysis.txt");
  // Only substrings are checked, because the seed and the p-values vary. Each variance level has
  // its own permutation scheme line.
  for (const char* expected :
       {"Missing data: only the 6 loci without missing data are used\r\n",
        "Regions (groups one level below AllData): 2  Populations (their sub-groups): 4\r\n",
        "  AllData/R1: 2 populations, 4 individuals\r\n", "    AllData/R2/d: 2 individuals\r\n",
        "Among Pops within Regions      2", "(populations permuted among regions)\r\n",
        "(individuals permuted among populations within regions)\r\n",
        "(individuals permuted among all populations)\r\n", "Permutations: 49 per test   Seed: "})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  // The permutations report progress at least once.
  EXPECT_GE(ui.progress_calls(), 1u);
}

// No ScratchDir is needed, because only the form is exercised and nothing is written.
TEST(AmovaCommand, TheDialogOffersTwoLevelsOnlyWithSubGroups) {
  Program p;
  WorkedExample(p);
  TAmovaDlg form;
  // ReadFields lists three fields here.
  const auto fields = ReadFields(form);
  EXPECT_EQ(ApplyFields(form, {{"RadioGroup1", "1"}}).empty(), false);
  form.two_levels_offered = true;
  EXPECT_EQ(ApplyFields(form, {{"RadioGroup1", "1"}}), "");
  EXPECT_EQ(form.RadioGroup1, 1);
  EXPECT_EQ(fields.size(), 3u);
}

// Each refusal must show its error message, post no status line and leave the scratch directory
// empty.
TEST(AmovaCommand, RefusalsWriteNothing) {
  const struct {
    const char* what;
    std::vector<std::string> rows;
    bool groups;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string message;
  } cases[] = {
      {"no groups",
       {"10", "01", "11"},
       false,
       {},
       "AMOVA needs populations: groups one level below AllData (such as AllData/Pop1), made in "
       "the Group Manager or read from the data file's [Groups] block."},
      {"no shared locus",
       {"1?0?", "1110", "1000", "?1?1", "0111"},
       true,
       {},
       "The individuals OTU1 and OTU4 have no locus scored in both, so their distance is "
       "undefined and AMOVA cannot be computed. Remove individuals with much missing data "
       "first."},
      {"no complete locus",
       {"?100", "1?10", "10?0", "001?", "0111"},
       true,
       {{"RadioGroup2", "1"}},
       "No locus is scored in every individual, so AMOVA over complete loci has no data. Count "
       "the differences over the loci both individuals scored instead."},
  };
  // Each case gets its own ScratchDir, Program and ScriptedUi, so no output or setting carries
  // over between cases.
  for (const auto& c : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    // In "no shared locus", OTU1 (1?0?) is scored only at loci 1 and 3 and OTU4 (?1?1) only at 2
    // and 4, so the pair shares no locus. In "no complete locus", rows 1 to 4 each miss a
    // different locus, so every locus has a gap.
    SetData(p, c.rows);
    if (c.groups)
      p.GroupList = {GroupEntry("AllData", p.data.IndivLabels),
                     GroupEntry("AllData/Pop1", {"OTU1", "OTU2", "OTU3"}),
                     GroupEntry("AllData/Pop2", {"OTU4", "OTU5"})};
    // Only the complete-loci case queues a field: the missing-data choice its refusal depends on.
    if (!c.fields.empty()) ui.QueueFields(c.fields);
    RunMenu(p, ui, kAmova);
    EXPECT_EQ(ui.LastMessage("Error"), c.message) << c.what;
    EXPECT_TRUE(ui.statuses().empty()) << c.what;
    // is_empty checks that not even an empty analysis file was created.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.what;
  }
}

TEST(AmovaCommand, InvalidCountIsAskedAgainAndCancelStops) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  // The empty count is rejected, the dialog is shown again, and the second queue entry supplies 9.
  // That is why two forms are shown and 9 is stored.
  ui.QueueFields({{"Edit1", ""}});
  ui.QueueFields({{"Edit1", "9"}});
  RunMenu(p, ui, kAmova);
  EXPECT_EQ(ui.LastMessage("Error"), "Invalid input. Please repeat.");
  EXPECT_EQ(ui.forms_shown().size(), 2u);
  EXPECT_EQ(p.settings.AmovaPermutations, 9u);

  // A fresh ScriptedUi on the same Program answers the dialog with Cancel. No status means the
  // command stopped before calculating.
  ScriptedUi cancel;
  cancel.QueueAnswer(Answer::Cancel);
  RunMenu(p, cancel, kAmova);
  EXPECT_TRUE(cancel.statuses().empty());
}

TEST(AmovaCommand, CancelledPermutationsWriteNothing) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WorkedExample(p);
  ui.QueueFields({{"Edit1", "5000"}});
  // Progress is cancelled at its first report, long before 5000 permutations finish.
  ui.CancelProgressAt(1);
  RunMenu(p, ui, kAmova);
  ASSERT_EQ(ui.statuses().size(), 2u);
  // rfind with position 0 tests for a prefix. The number of permutations done before the cancel is
  // not fixed, so only the text around it is checked.
  EXPECT_EQ(ui.statuses()[1].rfind("AMOVA cancelled after ", 0), 0u) << ui.statuses()[1];
  EXPECT_NE(ui.statuses()[1].find(" of 5000 permutations. Nothing written."), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// With a group selected, the data set holds its individuals only. A selected group with
// sub-groups is analysed by them (one region); one without keeps the populations below AllData,
// narrowed to the selected individuals.
TEST(AmovaCommand, ASelectedGroupDecidesThePopulations) {
  // below_all_data is appended after AllData, and current is the index of the selected group in
  // the resulting GroupList.
  struct Case {
    const char* what;
    std::vector<dsfilterrec> below_all_data;
    int16_t current;
    std::string populations;
  };
  // The first case selects index 1, North; South and its sub-group hold S1 and S2, who are not in
  // the data. The second selects index 3, Sampled. In that case X1 and X2 are not loaded, so Pop1
  // and Pop2 count 3 and 2 individuals.
  const Case cases[] = {
      {"group with sub-groups",
       {GroupEntry("AllData/North", {"OTU1", "OTU2", "OTU3", "OTU4", "OTU5"}),
        GroupEntry("AllData/South", {"S1", "S2"}),
        GroupEntry("AllData/North/a", {"OTU1", "OTU2", "OTU3"}),
        GroupEntry("AllData/North/b", {"OTU4", "OTU5"}),
        GroupEntry("AllData/South/c", {"S1", "S2"})},
       1,
       "Populations (groups one level below AllData/North): 2\r\n"
       "  AllData/North/a: 3 individuals\r\n  AllData/North/b: 2 individuals\r\n"},
      {"group without sub-groups",
       {GroupEntry("AllData/Pop1", {"OTU1", "OTU2", "OTU3", "X1"}),
        GroupEntry("AllData/Pop2", {"OTU4", "OTU5", "X2"}),
        GroupEntry("AllData/Sampled", {"OTU1", "OTU2", "OTU3", "OTU4", "OTU5"})},
       3,
       "Populations (groups one level below AllData): 2\r\n"
       "  AllData/Pop1: 3 individuals\r\n  AllData/Pop2: 2 individuals\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    SetData(p, {"1100", "1110", "1000", "0011", "0111"});
    // AllData takes index 0, so each case's current counts from it.
    p.GroupList = {GroupEntry("AllData", p.data.IndivLabels)};
    p.GroupList.insert(p.GroupList.end(), c.below_all_data.begin(), c.below_all_data.end());
    p.data.CurrentGroup = c.current;
    ui.QueueFields({{"Edit1", "0"}});
    RunMenu(p, ui, kAmova);
    const std::string text = ReadFile("analysis.txt");
    EXPECT_NE(text.find(c.populations), std::string::npos) << c.what << "\n" << text;
    // Both cases give the worked example's split of 3 and 2, so Phi_PT matches it.
    EXPECT_NE(text.find("Phi_PT = 0.616279070\r\n"), std::string::npos) << c.what << "\n" << text;
  }
}

}  // namespace
}  // namespace velk
