// The Shannon commands end to end through ScriptedUi: boxes, status texts, settings and the
// bytes of the analysis output file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "app/messages.h"
#include "stats/resample.h"
#include "test_support.h"
#include "util/format.h"

namespace velk {
namespace {

using testing::RunMenu;
using testing::ReadFile;
using testing::ScratchDir;
using testing::SetData;
using testing::WriteFile;

// Runs the Shannon index, Shannon scaling, replicate settings and bootstrap commands through
// RunMenu, with a ScriptedUi that supplies queued answers and form field values, then checks the
// message boxes, status texts, stored settings and the exact bytes of analysis.txt. Each test
// builds its own Program and ScriptedUi, and tests that may write analysis.txt first create a
// ScratchDir. Answers are used in the order the command asks its questions: the monomorphic
// warning, then whether to write, then whether to append to an existing file. Menu paths are item
// captions with their ampersands.
const std::vector<std::string> kIndex = {"&Analysis", "&Shannon's Index"};
const std::vector<std::string> kScaling = {"&Options", "&Shannon Scaling..."};
const std::vector<std::string> kBootstrap = {"&Replicate Analyses",
                                             "Bootstrap Shannon's &Variance (SH+RMD)"};
const std::vector<std::string> kReplicate = {"&Options", "Replicate &Analysis Settings"};

// Puts CRLF after every line, the last one included, so an expected file ends in "\r\n" and an
// empty entry becomes a blank line: {"a", ""} gives "a\r\n\r\n".
std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Finds a status among several, for commands that post more than one.
bool Contains(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// Four individuals, three polymorphic loci with 2, 1 and 1 presences: p = 1/2, 1/4, 1/4 in
// both modes (4 presences, 4 individuals), I2 = 1.5, var2 = 0.125.
const std::vector<std::string> kRows = {"110", "100", "001", "000"};

// Posted when the index is shown, whether or not the file is written, but not when the command
// stops with an error.
const char* const kStatusIndex =
    "Calculating Shannon's index with current scaling settings and saving to analysis output "
    "file";

// FrequenciesPerLocus keeps its default of 0 (per data matrix), and the standard deviation is
// sqrt(0.125) = 0.353553391. The single Yes answers the box's closing question.
TEST(ShannonIndexCommand, WritesTheBlockWithStdDevInMode0) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, kRows);
  ui.QueueAnswer(Answer::Yes);  // write to analysis file
  RunMenu(p, ui, kIndex);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Shannon's Diversity Index");
  EXPECT_EQ(ui.messages()[0].text,
            "I= 1.500000000\r\nvar(I)= 0.125000000 (after Bowman & al., 1969)*\r\n"
            "Standard deviation= 0.353553391\r\n\r\nNote: *Variance is only meaningful if "
            "frequencies are calculated relative to entire data matrix!\r\n\r\n"
            "Write to analysis file?");
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{kStatusIndex});
  EXPECT_EQ(
      ReadFile("analysis.txt"),
      Lines({"Shannon's index and variance/std.dev. (after Bowman & al., 1969)", "LogBase = 2",
             "Frequencies per datamatrix: p(i):=presences(i)/presences(datamatrix)", "",
             "I =       1.500000000", "var(I) =  0.125000000", "std.dev.= 0.353553391", ""}));
}

// In mode 1 the file block drops the std.dev. line, while the box still shows the standard
// deviation.
TEST(ShannonIndexCommand, Mode1BlockHasNoStdDevLineButTheBoxHas) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, kRows);
  p.settings.FrequenciesPerLocus = 1;
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, kIndex);
  EXPECT_NE(ui.LastMessage("Shannon's Diversity Index").find("Standard deviation= 0.353553391"),
            std::string::npos);
  EXPECT_EQ(ReadFile("analysis.txt"),
            Lines({"Shannon's index and variance/std.dev. (after Bowman & al., 1969)",
                   "LogBase = 2", "Frequencies per locus: p(i):=presences(i)/#individuals", "",
                   "I =       1.500000000", "var(I) =  0.125000000", ""}));
}

// LogBase 1 means base e. The index is the base-2 value times ln 2, 1.5 * 0.693147 = 1.039721, and
// the expected variance is also multiplied by ln 2 once: 0.125 * 0.693147 = 0.086643398.
TEST(ShannonIndexCommand, BaseEMultipliesIndexAndVarianceByLn2) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, kRows);
  p.settings.LogBase = 1;
  p.settings.LogBaseA = std::exp(1.0L);
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, kIndex);
  const long double ln2 = std::log(2.0L);
  const std::string text = ReadFile("analysis.txt");
  EXPECT_NE(text.find("LogBase = e\r\n"), std::string::npos);
  EXPECT_NE(text.find("I =       " + RealToText(1.5L * ln2) + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("var(I) =  " + RealToText(0.125L * ln2) + "\r\n"), std::string::npos);
  EXPECT_EQ(RealToText(0.125L * ln2), "0.086643398");
}

// LogBase 3 uses LogBaseA as the base. log4 = log2 / 2 gives I = 1.5 / 2 = 0.75 and var = 0.125 /
// 2 = 0.0625, and std.dev. is the root of the scaled variance, sqrt(0.0625) = 0.25.
TEST(ShannonIndexCommand, BaseALineAndAppendQuestion) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, kRows);
  p.settings.LogBase = 3;
  p.settings.LogBaseA = 4;
  // An existing file makes the command ask "Output file exists". The second Yes appends the block
  // after the earlier content.
  WriteFile("analysis.txt", "earlier\r\n");
  ui.QueueAnswer(Answer::Yes);  // write
  ui.QueueAnswer(Answer::Yes);  // append
  RunMenu(p, ui, kIndex);
  EXPECT_EQ(ui.messages().back().caption, "Output file exists");
  EXPECT_EQ(
      ReadFile("analysis.txt"),
      "earlier\r\n" +
          Lines({"Shannon's index and variance/std.dev. (after Bowman & al., 1969)",
                 "LogBase = 4.000000000",
                 "Frequencies per datamatrix: p(i):=presences(i)/presences(datamatrix)", "",
                 "I =       0.750000000", "var(I) =  0.062500000", "std.dev.= 0.250000000", ""}));
}

// With No, the status is still posted and no file is created.
TEST(ShannonIndexCommand, NoToWriteWritesNothing) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, kRows);
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, kIndex);
  EXPECT_FALSE(std::filesystem::exists("analysis.txt"));
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{kStatusIndex});
}

// Shown before the index whenever a locus is present in every individual.
const char* const kWarning =
    "The data-set contains monomorphic bands.\r\n"
    "Failure to remove monomorphic bands may result in meaningless Shannon values.\r\n"
    "Would you like to remove monomorphic bands from the data-set now?";

// Keeping the locus counts its four presences among the eight, which is why the index rises from
// 1.5 to 1.75.
TEST(ShannonIndexCommand, MonomorphicWarningNoKeepsTheDataSet) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // A fourth locus present in everyone: monomorphic. p = 2/8, 1/8, 1/8, 4/8.
  SetData(p, {"1101", "1001", "0011", "0001"});
  ui.QueueAnswer(Answer::No);  // keep the monomorphic locus
  ui.QueueAnswer(Answer::No);  // do not write
  RunMenu(p, ui, kIndex);
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].caption, "Data Warning");
  EXPECT_EQ(ui.messages()[0].text, kWarning);
  EXPECT_EQ(p.data.LocusCount, 4);
  // I2 = 1/4*2 + 2 * 1/8*3 + 1/2*1 = 1.75.
  EXPECT_EQ(ui.messages()[1].text.substr(0, 14), "I= 1.750000000");
}

// Column 4 is present in everyone and column 5 absent in everyone. Yes removes both, leaving the
// three loci of kRows, relabelled Locus1 to Locus3, so the index comes back as 1.5.
TEST(ShannonIndexCommand, MonomorphicWarningYesRemovesTheLoci) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"11010", "10010", "00110", "00010"});
  ui.QueueAnswer(Answer::Yes);  // remove
  ui.QueueAnswer(Answer::No);   // do not write
  RunMenu(p, ui, kIndex);
  EXPECT_EQ(p.data.LocusCount, 3);
  EXPECT_EQ(p.data.LocusLabels, (LabelList{"Locus1", "Locus2", "Locus3"}));
  // Row-major, one row of loci per individual: 110, 100, 001, 000.
  EXPECT_EQ(p.data.DataMatrix, (std::vector<uint8_t>{1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(ui.messages()[1].text.substr(0, 14), "I= 1.500000000");
  // The removal is silent: the only status is the command's own.
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{kStatusIndex});
}

// Base A = 1 fails before any question, so no answers are queued. The all-zero matrix raises the
// warning: No leaves no presences to divide by, and Yes removes every locus. In each case the
// error box replaces the index, and neither a status nor a file appears.
TEST(ShannonIndexCommand, UndefinedCasesGiveAMessageInsteadOfNan) {
  struct Case {
    std::vector<std::string> rows;
    uint8_t log_base;
    long double a;
    std::vector<Answer> answers;
    std::string error;
  };
  const std::vector<Case> cases = {
      {kRows, 3, 1.0L, {}, "Logarithm to base 1.000000000 is undefined."},
      {{"000", "000"}, 0, 2, {Answer::No}, "the data set has no band presences."},
      {{"000", "000"}, 0, 2, {Answer::Yes}, "the data set has no loci."},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    SetData(p, c.rows);
    p.settings.LogBase = c.log_base;
    p.settings.LogBaseA = c.a;
    for (Answer a : c.answers) ui.QueueAnswer(a);
    RunMenu(p, ui, kIndex);
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().caption, "Error");
    EXPECT_NE(ui.messages().back().text.find(c.error), std::string::npos)
        << ui.messages().back().text;
    EXPECT_TRUE(ui.statuses().empty());
    EXPECT_FALSE(std::filesystem::exists("analysis.txt"));
  }
}

// Without data the command only reports this, with no ScratchDir needed.
TEST(ShannonIndexCommand, NoDataLoaded) {
  Program p;
  ScriptedUi ui;
  RunMenu(p, ui, kIndex);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "No data loaded");
}

// QueueFields sets form controls by name. RadioGroup2 "1" sets FrequenciesPerLocus, and
// RadioGroup1 "2" sets LogBase 2 with LogBaseA 10, as the status shows.
TEST(ShannonScaling, FormShowsSettingsAndBase10IsKept) {
  Program p;
  ScriptedUi ui;
  ui.QueueFields({{"RadioGroup2", "1"}, {"RadioGroup1", "2"}});
  RunMenu(p, ui, kScaling);
  EXPECT_EQ(ui.forms_shown(), std::vector<std::string>{"Shannon's index scaling preferences"});
  EXPECT_EQ(p.settings.FrequenciesPerLocus, 1);
  EXPECT_EQ(p.settings.LogBase, 2);
  EXPECT_EQ(p.settings.LogBaseA, 10.0L);
  EXPECT_EQ(ui.statuses().back(),
            "Shannon Scaling Settings: Frequencies per Locus: true. Log to Base 10.000000000");

  // The next opening shows 10.000000000: choosing "other" without editing reads 10 back.
  ui.QueueFields({{"RadioGroup1", "3"}});
  // The base field now shows 10.000000000, so "other" (3) with no edit reads 10 back.
  RunMenu(p, ui, kScaling);
  EXPECT_EQ(p.settings.LogBase, 3);
  EXPECT_EQ(p.settings.LogBaseA, 10.0L);

  // Cancel takes the state over as well.
  ui.QueueFields({{"RadioGroup1", "1"}});
  ui.QueueAnswer(Answer::Cancel);
  // Even when the dialog is cancelled, RadioGroup1 "1" is stored, as base e with LogBaseA e.
  RunMenu(p, ui, kScaling);
  EXPECT_EQ(p.settings.LogBase, 1);
  EXPECT_EQ(RealToText(p.settings.LogBaseA), "2.718281828");
}

// No fields are queued, so LogBase 3 and 3.5 in the base field are read back as the form was
// filled.
TEST(ShannonScaling, FormIsFilledFromTheSettings) {
  // A form whose fields are read back as shown: queue no change and look at the result.
  Program p;
  ScriptedUi ui;
  p.settings.FrequenciesPerLocus = 1;
  p.settings.LogBase = 3;
  p.settings.LogBaseA = 3.5L;
  RunMenu(p, ui, kScaling);  // shown unchanged: base A read back from the field
  EXPECT_EQ(p.settings.LogBase, 3);
  EXPECT_EQ(p.settings.LogBaseA, 3.5L);
  EXPECT_EQ(ui.statuses().back(),
            "Shannon Scaling Settings: Frequencies per Locus: true. Log to Base 3.500000000");
}

// An invalid text brings one error box, leaves LogBaseA at its default of 2 and posts no status,
// while both radio groups are still stored. Valid text may carry spaces and an exponent: " 1.5e1 "
// gives 15. A decimal comma and "inf" are refused.
TEST(ShannonScaling, InvalidBaseAKeepsAButTakesTheRest) {
  struct Case {
    std::string text;
    std::string message;
    long double a;  // what a valid text gives
  };
  const std::vector<Case> cases = {
      {"abc", "You entered an invalid number.", 0},
      {"", "You entered an invalid number.", 0},
      {"1,5", "You entered an invalid number.", 0},
      {"inf", "You entered an invalid number.", 0},
      {"0", "A must be greater than zero.", 0},
      {"-3.5", "A must be greater than zero.", 0},
      {" 1.5e1 ", "", 15},
      {"0.25", "", 0.25L},
  };
  for (const Case& c : cases) {
    Program p;
    ScriptedUi ui;
    ui.QueueFields({{"RadioGroup2", "1"}, {"RadioGroup1", "3"}, {"MaskEdit1", c.text}});
    RunMenu(p, ui, kScaling);
    EXPECT_EQ(p.settings.FrequenciesPerLocus, 1) << c.text;
    EXPECT_EQ(p.settings.LogBase, 3) << c.text;
    if (c.message.empty()) {
      EXPECT_EQ(p.settings.LogBaseA, c.a) << c.text;
      EXPECT_TRUE(ui.messages().empty());
      EXPECT_EQ(ui.statuses().size(), 1u);
    } else {
      EXPECT_EQ(p.settings.LogBaseA, 2.0L) << c.text;
      ASSERT_EQ(ui.messages().size(), 1u) << c.text;
      EXPECT_EQ(ui.messages()[0].caption, "Error");
      EXPECT_EQ(ui.messages()[0].text, c.message);
      EXPECT_TRUE(ui.statuses().empty()) << c.text;
    }
  }
}

// sh_rep_box, bs_repl_box, jc_repl_box and tr_repl_box fill SH, BS, JC and TR, and CheckBox1 fills
// RMD, which the status calls UseMDR. The status lists BS, TR, JC, SH in that order.
TEST(ReplicateSettings, StoresTheFieldsAndWritesTheStatus) {
  Program p;
  ScriptedUi ui;
  ui.QueueFields({{"sh_rep_box", "5000"},
                  {"CheckBox1", "false"},
                  {"bs_repl_box", "200"},
                  {"jc_repl_box", "30"},
                  {"tr_repl_box", "12"}});
  RunMenu(p, ui, kReplicate);
  EXPECT_EQ(ui.forms_shown(), std::vector<std::string>{"Replicate Analyses Settings"});
  EXPECT_EQ(p.settings.SH, 5000u);
  EXPECT_EQ(p.settings.BS, 200u);
  EXPECT_EQ(p.settings.JC, 30u);
  EXPECT_EQ(p.settings.TR, 12u);
  EXPECT_FALSE(p.settings.RMD);
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Replicate Analysis Settings: UseMDR=false. "
                                                    "BS=200 TR=12 JC=30 SH=5000."});
}

// The defaults are RMD true, BS 1000, TR 100, JC 100 and SH 300000. A cancelled dialog still
// stores them and posts the status.
TEST(ReplicateSettings, DefaultsShownAndCancelTakesThemOver) {
  Program p;
  ScriptedUi ui;
  ui.QueueAnswer(Answer::Cancel);
  RunMenu(p, ui, kReplicate);
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Replicate Analysis Settings: UseMDR=true. "
                                                    "BS=1000 TR=100 JC=100 SH=300000."});
}

// The empty TR brings an error and a second showing, which uses the second queued fields. BS keeps
// the 77 from the first reading, and RMD ends false only after the valid form.
TEST(ReplicateSettings, InvalidFieldShowsTheDialogAgain) {
  Program p;
  ScriptedUi ui;
  // BS is read and stored before the empty TR stops the reading; RMD waits for a valid form.
  ui.QueueFields({{"bs_repl_box", "77"}, {"tr_repl_box", ""}, {"CheckBox1", "false"}});
  ui.QueueFields({{"tr_repl_box", "9"}});
  RunMenu(p, ui, kReplicate);
  ASSERT_EQ(ui.forms_shown().size(), 2u);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Error");
  EXPECT_EQ(ui.messages()[0].text, "Invalid input. Please repeat.");
  EXPECT_EQ(p.settings.BS, 77u);
  EXPECT_EQ(p.settings.TR, 9u);
  EXPECT_FALSE(p.settings.RMD);
  EXPECT_EQ(ui.statuses().back(),
            "Replicate Analysis Settings: UseMDR=false. BS=77 TR=9 JC=100 SH=300000.");
}

// Nothing is queued for the second showing, so the same rejected input returns and the dialog ends
// after two forms and two errors. BS keeps 77, SH and RMD keep their defaults, and no status is
// posted.
TEST(ReplicateSettings, SameRejectedInputTwiceEndsTheDialog) {
  Program p;
  ScriptedUi ui;
  ui.QueueFields({{"bs_repl_box", "77"}, {"sh_rep_box", ""}, {"CheckBox1", "false"}});
  RunMenu(p, ui, kReplicate);  // shown again unchanged: stops instead of asking forever
  EXPECT_EQ(ui.forms_shown().size(), 2u);
  EXPECT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(p.settings.BS, 77u);
  EXPECT_EQ(p.settings.SH, 300000u);
  EXPECT_TRUE(p.settings.RMD);
  EXPECT_TRUE(ui.statuses().empty());
}

// The trailing space is part of the expected text.
const char* const kStatusBootstrap = "Estimating Shannon Variance by Bootstrapping... ";

// SH 0 and SH 1 are both refused after the status is posted, unlike a missing data set, which
// posts none.
TEST(BootstrapCommand, NeedsMultipleRuns) {
  ScratchDir dir;
  for (uint32_t sh : {0u, 1u}) {
    Program p;
    ScriptedUi ui;
    SetData(p, kRows);
    p.settings.SH = sh;
    RunMenu(p, ui, kBootstrap);
    EXPECT_EQ(ui.statuses(), std::vector<std::string>{kStatusBootstrap});
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, "Error");
    EXPECT_EQ(ui.messages()[0].text, "Need to select multiple runs");
  }
}

TEST(BootstrapCommand, NoDataLoaded) {
  Program p;
  ScriptedUi ui;
  RunMenu(p, ui, kBootstrap);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "No data loaded");
  EXPECT_TRUE(ui.statuses().empty());
}

// One locus 1, 1, ?, 0 with RMD off: every replicate has p = 1/2 in mode 1.
TEST(BootstrapCommand, DeterministicCaseWritesTheBlock) {
  // Mode 1 with p = 1/2 and base 2 gives I = 1/2 * log2(2) = 0.5, and identical replicates give
  // variance 0.
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"1", "1", "?", "0"});
  p.settings.SH = 1000;
  p.settings.RMD = false;
  p.settings.FrequenciesPerLocus = 1;
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, kBootstrap);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Shannon's Diversity Index Bootstrapped 1000 Times");
  EXPECT_EQ(ui.messages()[0].text,
            "I= 0.500000000\r\nvar(I)= 0.000000000\r\nstd.dev.= 0.000000000 times\r\n\r\n"
            "Write to analysis file?");
  EXPECT_EQ(ReadFile("analysis.txt"),
            Lines({"Shannon's index and variance/std.dev. bootstrapped 1000 times", "LogBase = 2",
                   "Frequencies per locus: p(i):=presences(i)/#individuals", "",
                   "I =       0.500000000", "var(I) =  0.000000000", "std.dev.= 0.000000000", ""}));
  // The '?' is stored as 9, and the bootstrap leaves the loaded matrix unchanged.
  EXPECT_TRUE(p.data.DataMatrix == (std::vector<uint8_t>{1, 1, 9, 0}));
}

// Discards errors and answers OK to any question, so BootstrapShannon can be called directly
// without a UI.
class NullReporter : public Reporter {
 public:
  void Error(const std::string&) override {}
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
};

// The command's numbers are BootstrapShannon's with the program's generator and settings.
TEST(BootstrapCommand, WritesWhatTheBootstrapGives) {
  ScratchDir dir;
  const std::vector<std::string> rows = {"1101?0", "10?110", "011010", "0?1101", "110?01"};
  Program p;
  ScriptedUi ui;
  SetData(p, rows);
  p.settings.SH = 3000;
  // LogBase 2 is base 10 (the file says "LogBase = 10"). The factor log 2 / log 10 = 0.30103 turns
  // base-2 values into base 10.
  p.settings.LogBase = 2;
  p.settings.LogBaseA = 10;
  p.rng.Seed(77);
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, kBootstrap);

  Program q;
  SetData(q, rows);
  // The same seed makes q draw the same replicates the command drew from p.
  q.rng.Seed(77);
  BootstrapSettings s;
  s.replicates = 3000;
  s.factor = std::log(2.0L) / std::log(10.0L);
  NullReporter reporter;
  const auto r = BootstrapShannon(ViewOf(q.data), s, q.rng, reporter);
  ASSERT_TRUE(r);
  EXPECT_GT(r->variance, 0);
  EXPECT_EQ(ReadFile("analysis.txt"),
            Lines({"Shannon's index and variance/std.dev. bootstrapped 3000 times", "LogBase = 10",
                   "Frequencies per datamatrix: p(i):=presences(i)/presences(datamatrix)", "",
                   "I =       " + RealToText(r->mean), "var(I) =  " + RealToText(r->variance),
                   "std.dev.= " + RealToText(std::sqrt(r->variance)), ""}));
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{kStatusBootstrap});
  // Progress was reported at least once during the 3000 replicates.
  EXPECT_GT(ui.progress_calls(), 0u);

  // A second run draws on: other replicates, other numbers.
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, kBootstrap);
  // The second box differs from the first because the generator carries on from where the first
  // run stopped.
  EXPECT_NE(ui.messages().back().text, ui.messages()[0].text);
}

TEST(BootstrapCommand, CancelStopsWithoutBoxOrFile) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"1101?0", "10?110", "011010", "0?1101"});
  // Progress is cancelled at replicate 2000 of the default 300000. Two progress calls are
  // expected, and the command leaves no box and no file, only a status with the counts.
  ui.CancelProgressAt(2000);
  RunMenu(p, ui, kBootstrap);  // default SH = 300000
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_FALSE(std::filesystem::exists("analysis.txt"));
  EXPECT_EQ(ui.statuses().back(),
            "Bootstrap cancelled after 2000 of 300000 replicates. Nothing written.");
  EXPECT_EQ(ui.progress_calls(), 2u);
}

TEST(BootstrapCommand, ReplicatesWithoutPresencesAreNoted) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // RMD keeps its default of true. Per the expected status, all 500 replicates keep no locus with
  // a presence, each is scored 0, and so is the mean.
  SetData(p, {"10", "10", "10"});  // both loci monomorphic
  p.settings.SH = 500;
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, kBootstrap);
  EXPECT_TRUE(Contains(ui.statuses(),
                       "500 of 500 replicates kept no locus with a band presence; "
                       "their index was taken as 0."));
  EXPECT_EQ(ui.messages().back().text.substr(0, 14), "I= 0.000000000");
}

// Base A = 1 is refused with an error before any progress call.
TEST(BootstrapCommand, BaseOneIsRefused) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, kRows);
  p.settings.SH = 100;
  p.settings.LogBase = 3;
  p.settings.LogBaseA = 1;
  RunMenu(p, ui, kBootstrap);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Error");
  EXPECT_EQ(ui.progress_calls(), 0u);
}

}  // namespace
}  // namespace velk
