// Shannon t-tests: the statistic, its degrees of freedom and p-values, then the command end to
// end with its dialog, blocks and refusals.
#include "stats/ttest.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/batch/scripted_ui.h"
#include "app/commands/ttests.h"
#include "app/menu.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::GroupEntry;
using testing::ReadFile;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;

// Swapping the first two arguments only flips the sign; with variances 1.5 and 2.5 summing to 4,
// the difference of 2 divided by √4 gives exactly ±1.
TEST(TTest, StatisticAndDegrees) {
  EXPECT_DOUBLE_EQ(static_cast<double>(TStatistic(3, 1, 1.5L, 2.5L)), 1.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(TStatistic(1, 3, 1.5L, 2.5L)), -1.0);
  // (1.3e-3)^2 / ((16 + 81) e-8 / 20) = 34.84..., rounded up.
  EXPECT_EQ(TDegrees(20, 20, 4e-4L, 9e-4L), 35);
  // With the formula above, two groups of 8 with unit variances give (1 + 1)^2 / (1/8 + 1/8) = 16,
  // which stays 16; two zero variances give 0 degrees of freedom.
  EXPECT_EQ(TDegrees(10, 30, 1, 0), 10);  // one variance 0: the other group's size
  EXPECT_EQ(TDegrees(8, 8, 1, 1), 16);    // exactly whole: not rounded up
  EXPECT_EQ(TDegrees(5, 5, 0, 0), 0);
  // Only two exact zeros make the test undefined: a variance of 1e-30 already counts, so there is
  // no tolerance around zero.
  EXPECT_TRUE(TUndefined(0, 0));
  EXPECT_FALSE(TUndefined(0, 1e-30L));
}

// The two-sided p-value must match twice Boost's upper tail of Student's t, for degrees of freedom
// from 1 to 60000 and statistics from 1e-4 up to 40.
TEST(TTest, TwoSidedPAgreesWithBoostsDistribution) {
  const std::pair<uint32_t, double> cases[] = {{1, 0.5},    {1, 12.7},     {2, 4.303}, {5, 0.1},
                                               {10, 2.228}, {35, 1.0},     {35, 2.03}, {120, 0.01},
                                               {1000, 3.3}, {60000, 1e-4}, {3, 40.0}};
  for (const auto& [df, t] : cases) {
    const boost::math::students_t dist(df);
    // The complement gives the upper tail directly, so small tail probabilities are not lost in a
    // 1 − cdf subtraction.
    const double expected = 2 * boost::math::cdf(boost::math::complement(dist, t));
    const TwoSided r = TwoSidedP(df, t);
    EXPECT_EQ(r.error, 0);
    // The tolerance is mostly relative, 1e-13 of the expected value, with 1e-15 absolute so that a
    // p near 0 is not held to a bound no arithmetic meets.
    EXPECT_NEAR(static_cast<double>(r.p), expected, 1e-15 + 1e-13 * expected)
        << "df " << df << " t " << t;
  }
  // t = 0 must give p exactly 1; zero degrees of freedom is reported as error −1 with p 0 instead
  // of a value.
  EXPECT_EQ(TwoSidedP(7, 0).p, 1);
  const TwoSided bad = TwoSidedP(0, 1.5L);
  EXPECT_EQ(bad.error, -1);
  EXPECT_EQ(bad.p, 0);
}

// Twelve individuals OTU1..OTU12 by six loci; A = OTU1..4, B = OTU5..8, C = OTU9..12 (B a copy
// of A), no missing data.
struct TTestFixture {
  // Rows are individuals and columns are loci; rows 5–8 repeat rows 1–4, so groups A and B hold
  // the same data and the results of comparisons involving them can be checked by equality.
  TTestFixture() {
    SetData(p, {"110100", "011010", "101001", "010110", "110100", "011010", "101001", "010110",
                "111000", "000111", "100100", "011011"});
    // AllData has kind 0 and so starts unticked in the dialog; the three subgroups take
    // GroupEntry's default kind 1 and are ticked.
    p.GroupList = {GroupEntry("AllData", p.data.IndivLabels, 0),
                   GroupEntry("AllData/A", {"OTU1", "OTU2", "OTU3", "OTU4"}),
                   GroupEntry("AllData/B", {"OTU5", "OTU6", "OTU7", "OTU8"}),
                   GroupEntry("AllData/C", {"OTU9", "OTU10", "OTU11", "OTU12"})};
    p.settings.RMD = false;
  }
  // Queues the dialog's field values, runs the command as a menu click would, and returns
  // analysis.txt; the scratch folder starts empty, so a missing file means this run wrote nothing.
  std::string Run(std::vector<std::pair<std::string, std::string>> fields) {
    ui.QueueFields(std::move(fields));
    RunMenu(p, ui, {"Replicate Analyses", "Shannon t-tests"});
    return std::filesystem::exists("analysis.txt") ? ReadFile("analysis.txt") : std::string();
  }
  // Requires each written line to end in CR LF and strips the CR; a blank output line arrives as a
  // lone CR, so an empty string here means a bare LF.
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      EXPECT_FALSE(l.empty() || l.back() != '\r') << "line without CR LF: " << l;
      if (!l.empty()) l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }
  // Declared first, so the scratch folder is the working folder before the program exists and is
  // left last, after the program and the scripted UI are destroyed.
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
};

// Bowman (CheckBox1) with the per-group block (CheckBox4) gives 23 lines: title, blank, four lines
// for each of A, B and C, then the t-test block comparing each later group with every earlier one.
TEST(TTestCommand, BowmanBlockWithPairsInOrder) {
  TTestFixture f;
  const std::string text = f.Run({{"CheckBox1", "true"}, {"CheckBox4", "true"}});
  const std::vector<std::string> lines = f.Lines(text);
  ASSERT_EQ(lines.size(), 23u) << text;
  EXPECT_EQ(lines[0], "Shannon's index and variance (Bowman)");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].rfind("Shannon's index of group AllData/A= ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("Shannon's variance of group AllData/A= ", 0), 0u);
  EXPECT_EQ(lines[4], "Size of group AllData/A= 4");
  // Column 36 is just past "Shannon's index of group AllData/A= ", so only the index values are
  // compared.
  EXPECT_EQ(lines[6].substr(36), lines[2].substr(36));  // B is a copy of A
  EXPECT_EQ(lines[13], "");
  EXPECT_EQ(lines[14], "T-test based on Shannon values and variances (Bowman)");
  EXPECT_EQ(lines[16], "AllData/B vs. AllData/A:");
  // Equal indexes: t = 0 and p = 1.
  EXPECT_EQ(lines[17].rfind("t(", 0), 0u);
  EXPECT_NE(lines[17].find(")= 0.000000000, p= 1.000000000"), std::string::npos) << lines[17];
  EXPECT_EQ(lines[18], "AllData/C vs. AllData/A:");
  EXPECT_EQ(lines[20], "AllData/C vs. AllData/B:");
  // B holds A's data, so C against B must read exactly as C against A.
  EXPECT_EQ(lines[21], lines[19]);
  EXPECT_EQ(lines[22], "");
  EXPECT_EQ(f.ui.statuses().back(),
            "Calculating Shannon values and performing t-tests. Experimental.");
  // No CheckListBox1 value was queued, so AllData keeps its unticked kind 0 after the dialog.
  EXPECT_EQ(f.p.GroupList[0].Kind, 0);  // the ticks are written back
}

TEST(TTestCommand, LevelComparisonIsStrict) {
  TTestFixture f;
  // p = 1 exactly for A and B; a level of 100 % is not above it.
  const std::string text = f.Run({{"CheckListBox1", "0110"},
                                  {"CheckBox1", "true"},
                                  {"RadioGroup1", "0"},
                                  {"Edit1", "100"},
                                  {"CheckBox4", "false"},
                                  {"CheckBox3", "false"}});
  EXPECT_EQ(text,
            "T-test based on Shannon values and variances (Bowman)\r\n\r\n"
            "AllData/B vs. AllData/A:\r\n"
            "not significantly different (at 1.000000000 level)\r\n\r\n");
  // The percentage entered is kept as a fraction, 100 becoming 1.0, alongside the chosen radio
  // index 0.
  EXPECT_EQ(f.p.settings.TTestLevel, 1.0);
  EXPECT_EQ(f.p.settings.TTestPValue, 0);
}

TEST(TTestCommand, BothVariancesZeroAndSmallGroups) {
  TTestFixture f;
  // One polymorphic locus in each group, frequencies relative to all presences: variance 0.
  SetData(f.p, {"10", "11", "01", "11", "01", "11", "10"});
  f.p.GroupList = {GroupEntry("AllData", f.p.data.IndivLabels, 0),
                   GroupEntry("AllData/A", {"OTU1", "OTU2"}),
                   GroupEntry("AllData/B", {"OTU3", "OTU4"}), GroupEntry("AllData/S", {"OTU7"})};
  // Pairs are still headed in the order B–A, S–A, S–B; a pair with a one-member group gets a note
  // instead of a statistic, and two zero variances give an undefined line.
  const std::string text = f.Run({{"CheckBox1", "true"}, {"CheckBox4", "false"}});
  EXPECT_EQ(text,
            "T-test based on Shannon values and variances (Bowman)\r\n\r\n"
            "AllData/B vs. AllData/A:\r\n"
            "t(undefined)= undefined, p= undefined (both variances are 0)\r\n"
            "AllData/S vs. AllData/A:\r\n"
            "group AllData/S: fewer than two individuals, not tested\r\n"
            "AllData/S vs. AllData/B:\r\n"
            "group AllData/S: fewer than two individuals, not tested\r\n\r\n");
  // These cases go into the analysis text; none of them is raised as an error message.
  EXPECT_FALSE(f.ui.error_shown());
}

// Records the controls of every form as it is shown.
class FormRecorder : public ScriptedUi {
 public:
  // The controls are read before the scripted UI handles the form, so the recorded values are
  // those the command put into the dialog.
  bool ShowForm(Form& form) override {
    shown.push_back(ReadFields(form));
    return ScriptedUi::ShowForm(form);
  }
  std::vector<std::vector<std::pair<std::string, std::string>>> shown;
};

// Unticking B shows as CheckListBox1 0101, one character per list entry in order; the other
// controls show their defaults: both tests off, radio 1, a level of 5 written with nine decimals,
// CheckBox3 and CheckBox4 on.
TEST(TTestCommand, TheDialogShowsTheSettingsAndTheTicks) {
  TTestFixture f;
  FormRecorder ui;
  f.p.GroupList[2].Kind = 0;
  RunMenu(f.p, ui, {"Replicate Analyses", "Shannon t-tests"});
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0],
            (std::vector<std::pair<std::string, std::string>>{{"CheckListBox1", "0101"},
                                                              {"CheckBox1", "false"},
                                                              {"CheckBox2", "false"},
                                                              {"RadioGroup1", "1"},
                                                              {"Edit1", "5.000000000"},
                                                              {"CheckBox3", "true"},
                                                              {"CheckBox4", "true"}}));
}

// Each refusal runs in a fresh fixture so that no setting carries over: a single ticked group, a
// level that is not a number, and a level above 100 each write nothing and show their error.
TEST(TTestCommand, Refusals) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string message;
  } cases[] = {
      {{{"CheckListBox1", "0100"}, {"CheckBox1", "true"}},
       "You need to have at least 2 groups selected to perform a t-test"},
      {{{"RadioGroup1", "0"}, {"Edit1", "five"}, {"CheckBox1", "true"}},
       "You did not enter a valid number. Try again."},
      {{{"RadioGroup1", "0"}, {"Edit1", "101"}, {"CheckBox1", "true"}},
       "Expecting a percentage (0-100). Try again."},
  };
  for (const auto& c : cases) {
    TTestFixture f;
    EXPECT_EQ(f.Run(c.fields), "");
    EXPECT_EQ(f.ui.LastMessage("Error"), c.message);
  }
  // With a single group in the list the command refuses before any dialog is shown.
  TTestFixture f;
  f.p.GroupList.resize(1);
  f.Run({});
  EXPECT_EQ(f.ui.LastMessage("Error"), "You need to have a total of at least 2 groups to t-test. ");
  EXPECT_TRUE(f.ui.forms_shown().empty());
}

TEST(TTestCommand, CancelAndNoTestChangeNothing) {
  TTestFixture f;
  f.ui.QueueFields({{"CheckBox1", "true"}, {"CheckListBox1", "0000"}});
  // Cancelling discards the queued values: the Bowman setting stays off and B keeps kind 1 despite
  // the queued 0000.
  f.ui.QueueAnswer(Answer::Cancel);
  RunMenu(f.p, f.ui, {"Replicate Analyses", "Shannon t-tests"});
  EXPECT_FALSE(f.p.settings.TTestBowman);
  EXPECT_EQ(f.p.GroupList[1].Kind, 1);
  EXPECT_EQ(f.Run({}), "");  // neither test ticked: the status text only
  EXPECT_EQ(f.ui.statuses().back(),
            "Calculating Shannon values and performing t-tests. Experimental.");
  // Both runs showed the dialog, the cancelled one included.
  EXPECT_EQ(f.ui.forms_shown(), (std::vector<std::string>{"T-testing", "T-testing"}));
}

TEST(TTestCommand, BootstrapBlockLeavesTheDataSetAsItWas) {
  TTestFixture f;
  // Seed and count are fixed so that the bootstrap output repeats; with A and C ticked, entries 2
  // to 9 of the lines are the two group blocks, ahead of the t-test block.
  f.p.rng.Seed(7);
  f.p.settings.SH = 200;
  const DataSet before = f.p.data;
  const std::string text =
      f.Run({{"CheckListBox1", "0101"}, {"CheckBox2", "true"}, {"CheckBox4", "true"}});
  const std::vector<std::string> lines = f.Lines(text);
  ASSERT_EQ(lines.size(), 15u) << text;
  EXPECT_EQ(lines[0], "Shannon's index and variance (bootstrapped)");
  EXPECT_EQ(lines[4], "Size of group AllData/A= 4");
  EXPECT_EQ(lines[10], "T-test based on Shannon values and variances (bootstrapped)");
  EXPECT_EQ(lines[12], "AllData/C vs. AllData/A:");
  EXPECT_EQ(lines[13].rfind("t(", 0), 0u);
  // The resampling works on the program's own data, so matrix and labels must be back as they were
  // before the run.
  EXPECT_EQ(f.p.data.DataMatrix, before.DataMatrix);
  EXPECT_EQ(f.p.data.IndivLabels, before.IndivLabels);
  EXPECT_GT(f.ui.progress_calls(), 0u);

  // Cancelled at the first progress report: nothing written, the status says so.
  TTestFixture c;
  // A large count so that progress is reported; cancelling at the first report drops the whole
  // output, the per-group block included.
  c.p.settings.SH = 5000;
  c.ui.CancelProgressAt(1);
  EXPECT_EQ(c.Run({{"CheckListBox1", "0101"}, {"CheckBox2", "true"}}), "");
  EXPECT_EQ(c.ui.statuses().back(),
            "Bootstrap cancelled. Nothing written for the bootstrapped t-test.");

  // SH below 2: the message once per group and no block.
  TTestFixture g;
  g.p.settings.SH = 1;
  // Nothing is written, yet the message comes once for each ticked group, A and C.
  EXPECT_EQ(g.Run({{"CheckListBox1", "0101"}, {"CheckBox2", "true"}}), "");
  size_t shown = 0;
  for (const auto& m : g.ui.messages())
    shown += m.text == "BsShannon: Only single run selected performed";
  EXPECT_EQ(shown, 2u);
}

}  // namespace
}  // namespace velk
