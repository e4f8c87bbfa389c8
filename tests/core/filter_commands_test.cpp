// The removal, replacement and restore commands end to end through ScriptedUi: dialogs shown,
// answers, status texts, boxes and the data set left.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/batch/scripted_ui.h"
#include "app/commands/similarity.h"
#include "app/menu.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Reads every control of a form, static texts included, as "name=value".
class ControlReader : public FormVisitor {
 public:
  // ControlReader stores each visited control's current value under its name: text for labels and
  // edits, "true" or "false" for check boxes, the selected index in decimal for radio groups and
  // combos, and an empty string for check lists.
  void Label(const std::string& name, const std::string& text) override { Add(name, text); }
  void Edit(const std::string& name, const std::string&, std::string& value, EditKind,
            int) override {
    Add(name, value);
  }
  void Check(const std::string& name, const std::string&, bool& value, bool) override {
    Add(name, value ? "true" : "false");
  }
  void Radio(const std::string& name, const std::string&, const std::vector<std::string>&,
             int& index) override {
    Add(name, std::to_string(index));
  }
  void Combo(const std::string& name, const std::string&, const std::vector<std::string>&,
             int& index) override {
    Add(name, std::to_string(index));
  }
  void CheckList(const std::string& name, const std::string&, const std::vector<std::string>&,
                 std::vector<bool>&) override {
    Add(name, "");
  }
  // Entries are assigned by name, so a later control with the same name overwrites an earlier one.
  std::map<std::string, std::string> values;

 private:
  void Add(const std::string& name, const std::string& value) { values[name] = value; }
};

// A ScriptedUi that also records what each form showed when it opened.
class RecordingUi : public ScriptedUi {
 public:
  // The form is read before ScriptedUi::ShowForm runs, so each entry holds the values the dialog
  // opened with, not the queued answers applied afterwards.
  bool ShowForm(Form& form) override {
    ControlReader reader;
    form.Visit(reader);
    shown.push_back(reader.values);
    return ScriptedUi::ShowForm(form);
  }
  // There is one map for each form shown, in order; shown[0] is the first dialog of the test.
  std::vector<std::map<std::string, std::string>> shown;
};

// These captions include the & accelerators, as they are passed to RunMenu.
const std::string kDM = "&DataMatrix", kInd = "Remove &Individuals...", kLoc = "Remove &Loci...";

void ExpectInvariants(const DataSet& d) {
  EXPECT_EQ(d.IndivLabels.size(), d.IndivCount);
  EXPECT_EQ(d.LocusLabels.size(), d.LocusCount);
  // The product is taken in size_t, and every cell must be one of the three codes.
  EXPECT_EQ(d.DataMatrix.size(), static_cast<size_t>(d.IndivCount) * d.LocusCount);
  for (uint8_t c : d.DataMatrix) EXPECT_TRUE(c == kPresent || c == kAbsent || c == kMissing);
}

// Rows of individuals built from columns of loci.
std::vector<std::string> FromLoci(const std::vector<std::string>& loci) {
  // Each input string is one locus's column, and row i collects character i of each locus in turn:
  // {"1?", "00"} gives rows "10" and "?0". The list must be non-empty, and every locus must be as
  // long as the first.
  std::vector<std::string> rows(loci[0].size());
  for (const auto& locus : loci)
    for (size_t i = 0; i < locus.size(); ++i) rows[i] += locus[i];
  return rows;
}

TEST(FilterCommands, IndividualsWithMissingDataAtTheDefault18Percent) {
  Program p;
  // 50 loci: 9 missing cells are 18 % exactly, which counts as more than 18 %.
  SetData(p, {std::string(9, '?') + std::string(41, '1'),
              std::string(8, '?') + std::string(42, '0'), std::string(50, '1')});
  // Individual 2 has 8 of 50 missing, which is 16 %, so only individual 1 goes; the missing-data
  // dialog shows its threshold as a whole percentage, while the status prints it with nine
  // decimals.
  RecordingUi ui;
  RunMenu(p, ui, {kDM, kInd, "With &Missing Data..."});
  ASSERT_EQ(ui.forms_shown(), (std::vector<std::string>{"Data removal..."}));
  EXPECT_EQ(ui.shown[0]["Edit1"], "18");
  EXPECT_EQ(ui.shown[0]["Label1"], "Remove data with more than x% missing data:");
  EXPECT_EQ(ui.shown[0]["Label2"], "%");
  EXPECT_EQ(p.settings.IndivMissingThreshold, 0.18);  // OK without editing keeps 0.18
  EXPECT_EQ(ui.statuses().back(), "Removing 1 individuals with >18.000000000% missing data");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Data removal...");
  EXPECT_EQ(ui.messages()[0].text, "1 individuals removed.");
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"OTU2", "OTU3"}));
  EXPECT_EQ(p.data.LocusCount, 50);
  ExpectInvariants(p.data);
}

TEST(FilterCommands, LociWithMissingDataAtTheDefault25Percent) {
  Program p;
  // Locus 1 has 5 of 20 missing, which is exactly 0.25 and is kept; locus 2 has 6 of 20, which is
  // 30 %, and is removed.
  std::vector<std::string> loci = {std::string(5, '?') + std::string(15, '1'),
                                   std::string(6, '?') + std::string(14, '0'),
                                   std::string(20, '1')};
  SetData(p, FromLoci(loci));
  RecordingUi ui;
  RunMenu(p, ui, {kDM, kLoc, "With &Missing Data..."});
  EXPECT_EQ(ui.shown.at(0)["Edit1"], "25");
  EXPECT_EQ(ui.statuses().back(), "Removing 1 loci with >25.000000000% missing data");
  EXPECT_EQ(ui.LastMessage("Data removal..."), "1 loci removed.");
  EXPECT_EQ(p.data.LocusLabels, (LabelList{"Locus1", "Locus3"}));
  EXPECT_EQ(p.data.IndivCount, 20);
  ExpectInvariants(p.data);
}

TEST(FilterCommands, ThresholdIsKeptForTheNextUse) {
  Program p;
  // The missing shares are 50 %, 25 % and 0 %, so a 30 % threshold removes only the first
  // individual; the second run opens with the stored 30 and removes nothing more.
  SetData(p, {"??11", "?111", "1111"});
  RecordingUi ui;
  ui.QueueFields({{"Edit1", "30"}});
  RunMenu(p, ui, {kDM, kInd, "With &Missing Data..."});
  EXPECT_EQ(p.settings.IndivMissingThreshold, 0.3);
  EXPECT_EQ(ui.statuses().back(), "Removing 1 individuals with >30.000000000% missing data");
  RunMenu(p, ui, {kDM, kInd, "With &Missing Data..."});
  EXPECT_EQ(ui.shown.at(1)["Edit1"], "30");
  EXPECT_EQ(p.settings.LocusMissingThreshold, 0.25);  // each command has its own setting
}

TEST(FilterCommands, InvalidEntryShowsTheDialogAgainAndCancelChangesNothing) {
  Program p;
  SetData(p, {"??11", "1111"});
  const DataSet before = p.data;
  RecordingUi ui;
  // The queued answers are, in order: OK on the empty entry, OK on the error box, then Cancel on
  // the reopened dialog. Cancel leaves the threshold, the matrix and the labels as they were, and
  // no status is set.
  ui.QueueFields({{"Edit1", ""}});
  ui.QueueAnswer(Answer::OK);      // the dialog
  ui.QueueAnswer(Answer::OK);      // the error box
  ui.QueueAnswer(Answer::Cancel);  // the dialog again
  RunMenu(p, ui, {kDM, kInd, "With &Missing Data..."});
  EXPECT_EQ(ui.forms_shown().size(), 2u);
  EXPECT_EQ(ui.shown.at(1)["Edit1"], "");  // shown again as the person left it
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Error");
  EXPECT_EQ(ui.messages()[0].text, "Invalid input. Please repeat.");
  EXPECT_TRUE(ui.statuses().empty());
  EXPECT_EQ(p.settings.IndivMissingThreshold, 0.18);
  EXPECT_EQ(p.data.DataMatrix, before.DataMatrix);
  EXPECT_EQ(p.data.IndivLabels, before.IndivLabels);
}

TEST(FilterCommands, TheSameRejectedEntryTwiceEndsTheCommand) {
  // A script with no further answer confirms the same text again: the command ends unchanged
  // rather than asking forever.
  const std::vector<std::pair<std::vector<std::string>, Fields>> cases = {
      {{kDM, kInd, "With &Missing Data..."}, {{"Edit1", ""}}},
      {{kDM, kLoc, "With Band Frequency Abo&ve..."}, {{"Edit1", "x"}}},
      {{"&Options", "&Missing Data Replacement Settings"}, {{"RadioGroup1", "2"}, {"Edit1", ""}}},
  };
  for (const auto& [path, fields] : cases) {
    SCOPED_TRACE(path.back());
    Program p;
    SetData(p, {"1?", "00"});
    // The defaults come from a fresh Settings, so these checks follow whatever the defaults are,
    // not fixed literals.
    const Settings defaults;
    RecordingUi ui;
    ui.QueueFields(fields);
    RunMenu(p, ui, path);
    // Form, error, the same form again, and a second error, after which the command stops: two of
    // each.
    EXPECT_EQ(ui.forms_shown().size(), 2u);
    EXPECT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.LastMessage(), "Invalid input. Please repeat.");
    EXPECT_TRUE(ui.statuses().empty());
    EXPECT_EQ(p.data.IndivCount, 2);
    EXPECT_EQ(p.data.LocusCount, 2);
    EXPECT_EQ(p.settings.IndivMissingThreshold, defaults.IndivMissingThreshold);
    EXPECT_EQ(p.settings.LocusMaxBandFreq, defaults.LocusMaxBandFreq);
    EXPECT_EQ(p.settings.MDRPresenceFraction, defaults.MDRPresenceFraction);
  }
}

TEST(FilterCommands, CancelOfEveryThresholdDialogChangesNothing) {
  const std::vector<std::vector<std::string>> paths = {
      {kDM, kInd, "With &Missing Data..."},         {kDM, kInd, "With Band Frequency &Below..."},
      {kDM, kInd, "With Band Frequency Abo&ve..."}, {kDM, kLoc, "With &Missing Data..."},
      {kDM, kLoc, "With Band Frequency &Below..."}, {kDM, kLoc, "With Band Frequency Abo&ve..."}};
  for (const auto& path : paths) {
    SCOPED_TRACE(path.back());
    Program p;
    SetData(p, {"1?00", "1111", "0000"});
    const Settings defaults;
    RecordingUi ui;
    // Cancel on the first dialog discards the queued "1", so no status or box appears and no
    // threshold moves.
    ui.QueueFields({{"Edit1", "1"}});
    ui.QueueAnswer(Answer::Cancel);
    RunMenu(p, ui, path);
    EXPECT_EQ(ui.forms_shown().size(), 1u);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(ui.statuses().empty());
    EXPECT_EQ(p.data.IndivCount, 3);
    EXPECT_EQ(p.data.LocusCount, 4);
    EXPECT_EQ(p.settings.IndivMissingThreshold, defaults.IndivMissingThreshold);
    EXPECT_EQ(p.settings.IndivMinBandFreq, defaults.IndivMinBandFreq);
    EXPECT_EQ(p.settings.IndivMaxBandFreq, defaults.IndivMaxBandFreq);
    EXPECT_EQ(p.settings.LocusMissingThreshold, defaults.LocusMissingThreshold);
    EXPECT_EQ(p.settings.LocusMinBandFreq, defaults.LocusMinBandFreq);
    EXPECT_EQ(p.settings.LocusMaxBandFreq, defaults.LocusMaxBandFreq);
  }
}

TEST(FilterCommands, BandFrequencyRemovalsWithTheirDefaults) {
  // Band frequencies of the individuals: 0.4, 0.2, 0.8, 0.7; bands at the ten loci:
  // 4, 4, 3, 3, 2, 2, 2, 1, 0, 0 of 4.
  const std::vector<std::string> rows = {"1111000000", "1100000000", "1111111100", "1111111000"};
  struct Case {
    std::vector<std::string> path;
    std::string prompt, shown, status;
    std::vector<std::string> kept;  // labels of the dimension afterwards
  };
  // Below 30 % removes OTU2, at 0.2; above 70 % removes OTU3 and OTU4; loci below 5 % are the two
  // with no bands (9 and 10); above 95 % are the two with 4 of 4 (1 and 2). The band-frequency
  // dialogs show their thresholds with two decimals, and their caption is "Data removal", while
  // the result box uses "Data removal...".
  const Case cases[] = {
      {{kDM, kInd, "With Band Frequency &Below..."},
       "Remove individuals with band frequency below",
       "30.00",
       "Removing 1 individuals with <30.000000000% band frequency",
       {"OTU1", "OTU3", "OTU4"}},
      // 0.7 exactly counts as above the double nearest 0.7.
      {{kDM, kInd, "With Band Frequency Abo&ve..."},
       "Remove individuals with band frequency above",
       "70.00",
       "Removing 2 individuals with >70.000000000% band frequency",
       {"OTU1", "OTU2"}},
      {{kDM, kLoc, "With Band Frequency &Below..."},
       "Remove loci with a band frequency less than",
       "5.00",
       "Removing 2 loci with <5.000000000% band presences",
       {"Locus1", "Locus2", "Locus3", "Locus4", "Locus5", "Locus6", "Locus7", "Locus8"}},
      {{kDM, kLoc, "With Band Frequency Abo&ve..."},
       "Remove loci with a band frequency greater than",
       "95.00",
       "Removing 2 loci with >95.000000000% band presences",
       {"Locus3", "Locus4", "Locus5", "Locus6", "Locus7", "Locus8", "Locus9", "Locus10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.back());
    Program p;
    SetData(p, rows);
    const Settings before = p.settings;
    RecordingUi ui;
    RunMenu(p, ui, c.path);
    ASSERT_EQ(ui.forms_shown(), (std::vector<std::string>{"Data removal"}));
    EXPECT_EQ(ui.shown[0]["Label1"], c.prompt);
    EXPECT_EQ(ui.shown[0]["Edit1"], c.shown);
    EXPECT_EQ(ui.statuses().back(), c.status);
    // The removed count is the starting size of the dimension (4 individuals or 10 loci) minus the
    // labels kept.
    const bool indiv = c.path[1] == kInd;
    EXPECT_EQ(ui.LastMessage("Data removal..."),
              std::to_string((indiv ? 4 : 10) - c.kept.size()) +
                  (indiv ? " individuals removed." : " loci removed."));
    EXPECT_EQ(indiv ? p.data.IndivLabels : p.data.LocusLabels, c.kept);
    // OK without editing keeps the thresholds exactly.
    EXPECT_EQ(p.settings.IndivMinBandFreq, before.IndivMinBandFreq);
    EXPECT_EQ(p.settings.IndivMaxBandFreq, before.IndivMaxBandFreq);
    EXPECT_EQ(p.settings.LocusMinBandFreq, before.LocusMinBandFreq);
    EXPECT_EQ(p.settings.LocusMaxBandFreq, before.LocusMaxBandFreq);
    ExpectInvariants(p.data);
  }
}

TEST(FilterCommands, ThresholdDialogTakesFractionsAndNegativesButNothingAboveOne) {
  Program p;
  SetData(p, {"1100", "1000", "1110"});
  RecordingUi ui;
  // "150" is rejected as above 100 %, "abc" as not a number, and "-5" is accepted as -0.05; no
  // locus is below that, so nothing is removed. Three forms are shown and three boxes: two errors
  // and the result.
  ui.QueueFields({{"Edit1", "150"}});
  ui.QueueFields({{"Edit1", "abc"}});
  ui.QueueFields({{"Edit1", "-5"}});
  RunMenu(p, ui, {kDM, kLoc, "With Band Frequency &Below..."});
  EXPECT_EQ(ui.forms_shown().size(), 3u);
  EXPECT_EQ(ui.messages().size(), 3u);  // two errors and the result box
  EXPECT_EQ(ui.messages()[0].text, "Invalid input. Please repeat.");
  EXPECT_EQ(ui.messages()[1].text, "Invalid input. Please repeat.");
  EXPECT_EQ(p.settings.LocusMinBandFreq, -0.05);
  EXPECT_EQ(ui.statuses().back(), "Removing 0 loci with <-5.000000000% band presences");

  ui.QueueFields({{"Edit1", "66.5"}});
  RunMenu(p, ui, {kDM, kLoc, "With Band Frequency &Below..."});
  // The fourth form overall opens with the stored -0.05 shown as "-5.00"; at 0.665 the locus at
  // 2/3 is kept and the loci at 1/3 and 0 go.
  EXPECT_EQ(ui.shown.at(3)["Edit1"], "-5.00");
  EXPECT_EQ(p.settings.LocusMinBandFreq, 0.665);
  // Band frequencies of the loci: 1, 2/3, 1/3, 0.
  EXPECT_EQ(ui.statuses().back(), "Removing 2 loci with <66.500000000% band presences");
  EXPECT_EQ(p.data.LocusLabels, (LabelList{"Locus1", "Locus2"}));
}

TEST(FilterCommands, MonomorphicAndMissingLociRemovals) {
  // Loci: presences only, absences only, polymorphic, missing only, 2 presences + 2 missing,
  // 2 absences + 2 missing, 1 presence + 3 missing.
  const std::vector<std::string> loci = {"1111", "0000", "10?1", "????", "1?1?", "0??0", "1???"};
  struct Case {
    std::string item, status, box, caption;
    LabelList kept;
  };
  // Monomorphic removes loci 1, 2, 5 and 6, while the all-missing locus 4 and the lone-presence
  // locus 7 stay; absences removes 2 and 6; presences removes 1 and 5. More missing than presences
  // removes 4, 6 and 7, and keeps locus 5, where 2 missing equals 2 presences.
  const Case cases[] = {
      {"Mo&nomorphic...",
       "Removing 4 monomorphic loci",
       "4 monomorphic loci removed from data matrix.",
       "Data removal",
       {"Locus3", "Locus4", "Locus7"}},
      {"Monomorphic &Absences...",
       "Removing 2 monomorphic loci composed of band absences.",
       "2 monomorphic loci (band absences) removed from data matrix.",
       "Data removal",
       {"Locus1", "Locus3", "Locus4", "Locus5", "Locus7"}},
      {"Monomorphic &Presences",
       "Removing 2 monomorphic loci composed of band presences.",
       "2 monomorphic loci (band presences) removed from data matrix.",
       "Data removal",
       {"Locus2", "Locus3", "Locus4", "Locus6", "Locus7"}},
      {"With mo&re Missing Data than Presences",
       "Removing 3 loci with more missing data than presences",
       "3 loci removed.",
       "Data removal...",
       {"Locus1", "Locus2", "Locus3", "Locus5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Program p;
    SetData(p, FromLoci(loci));
    RecordingUi ui;
    RunMenu(p, ui, {kDM, kLoc, c.item});
    // These commands open no dialog and set exactly one status.
    EXPECT_TRUE(ui.forms_shown().empty());
    EXPECT_EQ(ui.statuses(), (std::vector<std::string>{c.status}));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, c.caption);
    EXPECT_EQ(ui.messages()[0].text, c.box);
    EXPECT_EQ(p.data.LocusLabels, c.kept);
    EXPECT_EQ(p.data.IndivCount, 4);
    ExpectInvariants(p.data);
  }
}

TEST(FilterCommands, RemovingNothingStillReports) {
  Program p;
  SetData(p, {"10", "01"});
  RecordingUi ui;
  RunMenu(p, ui, {kDM, kLoc, "Mo&nomorphic..."});
  // With nothing removed, the status and the result box still report a count of 0.
  EXPECT_EQ(ui.statuses().back(), "Removing 0 monomorphic loci");
  EXPECT_EQ(ui.LastMessage("Data removal"), "0 monomorphic loci removed from data matrix.");
  EXPECT_EQ(p.data.LocusCount, 2);
}

TEST(FilterCommands, RemovingEverythingThenRestoring) {
  Program p;
  // Every individual is more than 18 % missing (2/3, 2/3 and 1), so all three go; the set stays
  // loaded, with an empty matrix that still meets the invariants.
  SetData(p, {"??1", "?0?", "???"});
  const DataSet loaded = p.data;
  RecordingUi ui;
  RunMenu(p, ui, {kDM, kInd, "With &Missing Data..."});
  EXPECT_EQ(ui.LastMessage("Data removal..."), "3 individuals removed.");
  EXPECT_EQ(p.data.IndivCount, 0);
  EXPECT_TRUE(p.data.DataLoaded);
  ExpectInvariants(p.data);
  // The loci are still there; with no individuals they have no missing share.
  RunMenu(p, ui, {kDM, kLoc, "With &Missing Data..."});
  EXPECT_EQ(ui.statuses().back(), "Removing 0 loci with >25.000000000% missing data");
  // The restore returns the matrix and labels as SetData loaded them.
  RunMenu(p, ui, {kDM, "Restore &Original Matrix"});
  EXPECT_EQ(ui.statuses().back(), "Original data matrix restored");
  EXPECT_EQ(p.data.DataMatrix, loaded.DataMatrix);
  EXPECT_EQ(p.data.IndivLabels, loaded.IndivLabels);
  EXPECT_EQ(p.data.IndivCount, 3);
}

TEST(FilterCommands, RestoreAfterRemovalsAndReplacement) {
  Program p;
  SetData(p, {"1?10", "0?00", "1111", "????", "10?1"});
  p.data.IndivLabels[2] = "Third";
  // The label edit comes after SetData, so a new original copy is taken; only then does "Third"
  // survive the restore.
  p.data.TakeOriginalCopy();
  const DataSet loaded = p.data;
  RecordingUi ui;
  RunMenu(p, ui, {kDM, kInd, "With &Missing Data..."});
  RunMenu(p, ui, {kDM, kLoc, "Mo&nomorphic..."});
  RunMenu(p, ui, {kDM, "&Replace Missing Data"});
  ASSERT_NE(p.data.IndivCount, loaded.IndivCount);
  // The restore undoes the two removals and the replacement together, counts and MatrixSize
  // included.
  RunMenu(p, ui, {kDM, "Restore &Original Matrix"});
  EXPECT_EQ(ui.statuses().back(), "Original data matrix restored");
  EXPECT_EQ(p.data.IndivCount, loaded.IndivCount);
  EXPECT_EQ(p.data.LocusCount, loaded.LocusCount);
  EXPECT_EQ(p.data.DataMatrix, loaded.DataMatrix);
  EXPECT_EQ(p.data.IndivLabels, loaded.IndivLabels);
  EXPECT_EQ(p.data.LocusLabels, loaded.LocusLabels);
  EXPECT_EQ(p.data.MatrixSize, loaded.MatrixSize);
  ExpectInvariants(p.data);
}

TEST(FilterCommands, ReplaceMissingDataChangesOnlyMissingCells) {
  Program p;
  p.rng.Seed(5);
  // 30 rows with 4 missing cells each give 120 missing cells; seeding the generator fixes the
  // outcome.
  std::vector<std::string> rows(30, "1?0??1?0");
  SetData(p, rows);
  const DataSet loaded = p.data;
  RecordingUi ui;
  RunMenu(p, ui, {kDM, "&Replace Missing Data"});
  EXPECT_EQ(ui.statuses(),
            (std::vector<std::string>{"Replacing missing data (?) with 0s and 1s."}));
  EXPECT_EQ(p.data.IndivLabels, loaded.IndivLabels);
  EXPECT_EQ(p.data.LocusCount, loaded.LocusCount);
  size_t ones = 0;
  for (size_t k = 0; k < loaded.DataMatrix.size(); ++k) {
    if (loaded.DataMatrix[k] == kMissing) {
      ASSERT_TRUE(p.data.DataMatrix[k] == kPresent || p.data.DataMatrix[k] == kAbsent);
      // Adding the cell value counts presences, since presence is stored as 1 and absence as 0. A
      // total strictly between 0 and 120 shows that both values were drawn.
      ones += p.data.DataMatrix[k];
    } else {
      ASSERT_EQ(p.data.DataMatrix[k], loaded.DataMatrix[k]);
    }
  }
  EXPECT_GT(ones, 0u);
  EXPECT_LT(ones, 120u);  // 120 missing cells, half of them presences on average
  EXPECT_EQ(p.data.OrigMatrix, loaded.OrigMatrix);
}

TEST(FilterCommands, ReplacementSettingsDialog) {
  Program p;  // no data set needed
  RecordingUi ui;
  const std::vector<std::string> path = {"&Options", "&Missing Data Replacement Settings"};
  struct Case {
    Fields fields;
    double fraction;
    std::string status;
    std::string shown_radio, shown_edit;  // what the dialog showed when it opened
  };
  // The cases run in sequence on one program, so each dialog opens showing the previous case's
  // fraction: radio 2 with Edit1 "50" for 0.5, radio 0 for 0.0, radio 1 for 1.0, and radio 2 with
  // the percentage otherwise. Choosing radio 0 sets 0.0, radio 1 sets 1.0, and radio 2 takes Edit1
  // as a percentage.
  const Case cases[] = {
      {{}, 0.5, "Missing data replacement set to 50.000000000% presences.", "2", "50"},
      {{{"RadioGroup1", "0"}},
       0.0,
       "Missing data replacement set to 0.000000000% presences.",
       "2",
       "50"},
      {{{"RadioGroup1", "1"}},
       1.0,
       "Missing data replacement set to 100.000000000% presences.",
       "0",
       "0"},
      {{{"RadioGroup1", "2"}, {"Edit1", "30"}},
       0.3,
       "Missing data replacement set to 30.000000000% presences.",
       "1",
       "100"},
      {{}, 0.3, "Missing data replacement set to 30.000000000% presences.", "2", "30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // The count of shown forms is taken before each case, so every case must open exactly one
    // dialog.
    const size_t before = ui.shown.size();
    ui.QueueFields(c.fields);
    RunMenu(p, ui, path);
    ASSERT_EQ(ui.shown.size(), before + 1);
    EXPECT_EQ(ui.shown.back()["RadioGroup1"], c.shown_radio);
    EXPECT_EQ(ui.shown.back()["Edit1"], c.shown_edit);
    EXPECT_EQ(p.settings.MDRPresenceFraction, c.fraction);
    EXPECT_EQ(ui.statuses().back(), c.status);
  }
  EXPECT_EQ(ui.forms_shown().back(), "Missing Data Replacement...");
  EXPECT_TRUE(ui.messages().empty());
}

TEST(FilterCommands, ReplacementSettingsInvalidAndCancel) {
  Program p;
  RecordingUi ui;
  const std::vector<std::string> path = {"&Options", "&Missing Data Replacement Settings"};
  // Radio 2 with an empty edit is rejected, and Cancel on the reopened dialog keeps the fraction
  // at 0.5 and sets no status.
  ui.QueueFields({{"RadioGroup1", "2"}, {"Edit1", ""}});
  ui.QueueAnswer(Answer::OK);
  ui.QueueAnswer(Answer::OK);
  ui.QueueAnswer(Answer::Cancel);
  RunMenu(p, ui, path);
  EXPECT_EQ(ui.forms_shown().size(), 2u);
  EXPECT_EQ(ui.LastMessage("Error"), "Invalid input. Please repeat.");
  EXPECT_EQ(p.settings.MDRPresenceFraction, 0.5);
  EXPECT_TRUE(ui.statuses().empty());

  // Absences, then replacement turns every missing cell into 0.
  SetData(p, {"1?", "??"});
  ui.QueueFields({{"RadioGroup1", "0"}});
  RunMenu(p, ui, path);
  RunMenu(p, ui, {kDM, "&Replace Missing Data"});
  EXPECT_EQ(p.data.DataMatrix, (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST(FilterCommands, NoDataSetAndDataMatrixError) {
  Program p;
  RecordingUi ui;
  // With no data loaded, the command shows only the error box, before any dialog.
  RunMenu(p, ui, {kDM, kInd, "With &Missing Data..."});
  EXPECT_TRUE(ui.forms_shown().empty());
  EXPECT_EQ(ui.LastMessage("Error"), "No data loaded!");

  SetData(p, {"10", "11"});
  // Code 7 is none of the three codes; the monomorphic command reports a matrix error, sets no
  // status and leaves every cell as it was.
  p.data.SetCell(1, 1, 7);
  const auto cells = p.data.DataMatrix;
  RecordingUi ui2;
  RunMenu(p, ui2, {kDM, kLoc, "Mo&nomorphic..."});
  ASSERT_EQ(ui2.messages().size(), 1u);
  EXPECT_EQ(ui2.messages()[0].caption, "Error");
  EXPECT_EQ(ui2.messages()[0].text, "Data matrix error.");
  EXPECT_TRUE(ui2.statuses().empty());
  EXPECT_EQ(p.data.DataMatrix, cells);
}

TEST(FilterCommands, SimilarityMatrixOfTheOldSizeIsRefusedAfterRemoval) {
  Program p;
  SetData(p, {"11", "1?", "00"});
  // A 3 by 3 matrix is made current for the 3 loaded individuals; after one individual is removed,
  // CurrentMatrixFor returns null and shows an error box.
  p.sim_slots[0] = SimilarityMatrix(3);
  p.MakeSimilarityCurrent(0, "StdJaccard");
  RecordingUi ui;
  RunMenu(p, ui, {kDM, kInd, "With &Missing Data..."});
  ASSERT_EQ(p.data.IndivCount, 2);
  // The matrix is left as it was; its recorded count keeps it from being used for 2 OTUs.
  ASSERT_NE(p.CurrentSimilarity(), nullptr);
  EXPECT_EQ(p.CurrentSimilarity()->n, 3);
  EXPECT_EQ(CurrentMatrixFor(p, ui), nullptr);
  EXPECT_EQ(ui.messages().back().caption, "Error");
  // Restoring the loaded data set makes it fit again.
  RunMenu(p, ui, {kDM, "Restore &Original Matrix"});
  // Once the restore is back to 3 individuals, the same stored matrix is returned again.
  EXPECT_EQ(CurrentMatrixFor(p, ui), p.CurrentSimilarity());
}

TEST(FilterCommands, SimilarityMatrixOfOtherIndividualsOfTheSameCountIsRefused) {
  ScratchDir dir;
  Program p;
  SetData(p, {"11", "1?", "00"});
  RecordingUi ui;
  // Missing-data removal drops OTU2, which is 50 % missing; after the restore, band-frequency
  // removal drops OTU3, which has no bands. Both leave 2 individuals, but not the same ones, so
  // the matrix computed for the first pair is refused.
  RunMenu(p, ui, {kDM, kInd, "With &Missing Data..."});  // leaves OTU1, OTU3
  RunMenu(p, ui, {"&Analysis", "Stan&dard Similarity"});
  ASSERT_NE(CurrentMatrixFor(p, ui), nullptr);
  RunMenu(p, ui, {kDM, "Restore &Original Matrix"});
  RunMenu(p, ui, {kDM, kInd, "With Band Frequency &Below..."});  // leaves OTU1, OTU2
  ASSERT_EQ(p.data.IndivCount, 2);
  EXPECT_EQ(CurrentMatrixFor(p, ui), nullptr);
  EXPECT_NE(ui.LastMessage("Error").find("was computed for another data set"), std::string::npos);
}

}  // namespace
}  // namespace velk
