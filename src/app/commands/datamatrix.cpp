// "&DataMatrix" commands that change the data set: removal of individuals and loci, missing-data
// replacement and "Restore &Original Matrix"; and the replacement settings of "&Options".
// The current similarity matrix is left as it is: it records the individual count it was made
// for, and its consumers read it through CurrentMatrixFor, which refuses a matrix of another size.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/forms/filter.h"
#include "app/group_selection.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/run_record.h"
#include "core/filter.h"
#include "util/format.h"
#include "util/text.h"

namespace velk {

namespace {

constexpr const char* kInvalidInput = "Invalid input. Please repeat.";

// 100 x a fraction as the status texts write it.
std::string Percent(double fraction) { return RealToTextWD(100.0L * fraction, 10, 9); }

std::string WholePercent(double fraction) { return std::to_string(std::lround(100.0 * fraction)); }

// The number typed in a percentage field as a fraction of at most 1; nothing (after the error
// box) when it is no number or too large.
std::optional<double> ReadFraction(Ui& ui, const std::string& field) {
  const std::optional<double> number = TextToReal(field);
  if (!number || *number / 100.0 > 1.0) {
    ErrorMessage(ui, kInvalidInput);
    return std::nullopt;
  }
  return *number / 100.0;
}

// After an invalid entry the dialog is shown again. The same rejected text confirmed twice means
// nobody is changing it (a script without a further answer): the command then ends as if
// cancelled instead of asking forever.
bool SameRejectedAgain(std::optional<std::string>& rejected, const std::string& input) {
  if (rejected == input) return true;
  rejected = input;
  return false;
}

// The missing-data dialog: shown again after an invalid entry, with the person's text; the
// threshold changes only on a valid OK. False when cancelled.
bool AskMissingThreshold(Ui& ui, double& threshold) {
  TMissingDataRemovalDlg dialog;
  dialog.Edit1 = WholePercent(threshold);
  std::optional<std::string> rejected;
  for (;;) {
    if (!ui.ShowForm(dialog)) return false;
    if (std::optional<double> t = ReadFraction(ui, dialog.Edit1)) {
      threshold = *t;
      return true;
    }
    if (SameRejectedAgain(rejected, dialog.Edit1)) return false;
  }
}

// The band-frequency dialog: as above, with the command's prompt and a free-text field.
bool AskBandThreshold(Ui& ui, const std::string& prompt, double& threshold) {
  TThresholdRemovalDlg dialog;
  dialog.Label1 = prompt;
  dialog.Edit1 = RealToTextWD(100.0L * threshold, 4, 2);
  std::optional<std::string> rejected;
  for (;;) {
    if (!ui.ShowForm(dialog)) return false;
    if (std::optional<double> t = ReadFraction(ui, dialog.Edit1)) {
      threshold = *t;
      return true;
    }
    if (SameRejectedAgain(rejected, dialog.Edit1)) return false;
  }
}

// Individuals cannot leave a selected group alone: the group's members and the whole data set
// kept aside would no longer agree. The removal is refused, naming the group.
bool RefuseIndividualsUnderGroup(Program& p, Ui& ui) {
  if (p.data.CurrentGroup == 0) return false;
  ErrorMessage(ui, "Individuals cannot be removed while the group " + SelectedGroupName(p) +
                       " is selected. Select \"AllData\" under \"Select Group Only\" first.");
  return true;
}

// Removes the units, then the status text "Removing N<status_rest>" and the box "N<box_rest>".
// Loci leave the selected group and the whole data set behind it alike; individuals are removed
// from the whole data set (RefuseIndividualsUnderGroup has run).
void Remove(Program& p, Ui& ui, Dimension dim, const RemovalCriterion& criterion,
            const std::string& status_rest, const std::string& box_rest,
            const std::string& caption) {
  UiReporter reporter(ui);
  std::optional<uint32_t> removed;
  if (dim == Dimension::Loci) {
    removed = RemoveLociOfCurrent(p, criterion, reporter);
  } else {
    EndSelection(p, ui);  // an applied locus set: its reserve holds these individuals too
    removed = RemoveUnits(p.data, dim, criterion, reporter);
  }
  if (!removed) return;
  const std::string n = std::to_string(*removed);
  const std::string status = "Removing " + n + status_rest;
  StatusMessage(p, ui, status);
  NoteFilter(p, status);
  AskMessage(ui, n + box_rest, caption, Buttons::OK);
}

void RemoveIndivMissing(Program& p, Ui& ui) {
  if (RefuseIndividualsUnderGroup(p, ui)) return;
  double& t = p.settings.IndivMissingThreshold;
  if (!AskMissingThreshold(ui, t)) return;
  Remove(p, ui, Dimension::Individuals, MissingShareAbove(t),
         " individuals with >" + Percent(t) + "% missing data", " individuals removed.",
         "Data removal...");
}

void RemoveIndivBandBelow(Program& p, Ui& ui) {
  if (RefuseIndividualsUnderGroup(p, ui)) return;
  double& t = p.settings.IndivMinBandFreq;
  if (!AskBandThreshold(ui, "Remove individuals with band frequency below", t)) return;
  Remove(p, ui, Dimension::Individuals, BandFrequencyBelow(t),
         " individuals with <" + Percent(t) + "% band frequency", " individuals removed.",
         "Data removal...");
}

void RemoveIndivBandAbove(Program& p, Ui& ui) {
  if (RefuseIndividualsUnderGroup(p, ui)) return;
  double& t = p.settings.IndivMaxBandFreq;
  if (!AskBandThreshold(ui, "Remove individuals with band frequency above", t)) return;
  Remove(p, ui, Dimension::Individuals, BandFrequencyAbove(t),
         " individuals with >" + Percent(t) + "% band frequency", " individuals removed.",
         "Data removal...");
}

void RemoveLociMissing(Program& p, Ui& ui) {
  double& t = p.settings.LocusMissingThreshold;
  if (!AskMissingThreshold(ui, t)) return;
  Remove(p, ui, Dimension::Loci, MissingShareAbove(t),
         " loci with >" + Percent(t) + "% missing data", " loci removed.", "Data removal...");
}

void RemoveLociMonomorphic(Program& p, Ui& ui) {
  Remove(p, ui, Dimension::Loci, Monomorphic(), " monomorphic loci",
         " monomorphic loci removed from data matrix.", "Data removal");
}

void RemoveLociMonomorphicAbsences(Program& p, Ui& ui) {
  Remove(p, ui, Dimension::Loci, MonomorphicAbsence(),
         " monomorphic loci composed of band absences.",
         " monomorphic loci (band absences) removed from data matrix.", "Data removal");
}

void RemoveLociMonomorphicPresences(Program& p, Ui& ui) {
  Remove(p, ui, Dimension::Loci, MonomorphicPresence(),
         " monomorphic loci composed of band presences.",
         " monomorphic loci (band presences) removed from data matrix.", "Data removal");
}

void RemoveLociBandBelow(Program& p, Ui& ui) {
  double& t = p.settings.LocusMinBandFreq;
  if (!AskBandThreshold(ui, "Remove loci with a band frequency less than", t)) return;
  Remove(p, ui, Dimension::Loci, BandFrequencyBelow(t),
         " loci with <" + Percent(t) + "% band presences", " loci removed.", "Data removal...");
}

void RemoveLociBandAbove(Program& p, Ui& ui) {
  double& t = p.settings.LocusMaxBandFreq;
  if (!AskBandThreshold(ui, "Remove loci with a band frequency greater than", t)) return;
  Remove(p, ui, Dimension::Loci, BandFrequencyAbove(t),
         " loci with >" + Percent(t) + "% band presences", " loci removed.", "Data removal...");
}

void RemoveLociMoreMissing(Program& p, Ui& ui) {
  Remove(p, ui, Dimension::Loci, MoreMissingThanPresences(),
         " loci with more missing data than presences", " loci removed.", "Data removal...");
}

void ReplaceMissingData(Program& p, Ui& ui) {
  EndSelection(p, ui);
  std::vector<uint8_t> replaced;
  ReplaceMissing(p.data.DataMatrix, replaced, p.settings.MDRPresenceFraction, p.rng);
  p.data.DataMatrix = std::move(replaced);
  StatusMessage(p, ui, "Replacing missing data (?) with 0s and 1s.");
  NoteFilter(
      p, "Replacing missing data with " + Percent(p.settings.MDRPresenceFraction) + "% presences");
}

void MissingDataReplacementSettings(Program& p, Ui& ui) {
  using D = TMissingDataReplacementDlg;
  double& fraction = p.settings.MDRPresenceFraction;
  D dialog;
  dialog.RadioGroup1 = fraction == 0.0 ? D::kAbsences : fraction == 1.0 ? D::kPresences : D::kShare;
  dialog.Edit1 = WholePercent(fraction);
  std::optional<std::string> rejected;
  for (;;) {
    if (!ui.ShowForm(dialog)) return;
    if (dialog.RadioGroup1 == D::kAbsences) {
      fraction = 0.0;
      break;
    }
    if (dialog.RadioGroup1 == D::kPresences) {
      fraction = 1.0;
      break;
    }
    if (std::optional<double> f = ReadFraction(ui, dialog.Edit1)) {
      fraction = *f;
      break;
    }
    if (SameRejectedAgain(rejected, dialog.Edit1)) return;
  }
  StatusMessage(p, ui, "Missing data replacement set to " + Percent(fraction) + "% presences.");
}

void RestoreOriginalMatrix(Program& p, Ui& ui) {
  EndSelection(p, ui);
  RestoreOriginal(p.data);
  StatusMessage(p, ui, "Original data matrix restored");
  NoteFilter(p, "Original data matrix restored");
}

}  // namespace

void RegisterDataMatrixCommands(Registry& r) {
  const std::string d = "&DataMatrix > ", ind = d + "Remove &Individuals... > ",
                    loc = d + "Remove &Loci... > ";
  r[d + "Restore &Original Matrix"] = RestoreOriginalMatrix;
  r[d + "&Replace Missing Data"] = ReplaceMissingData;
  r[ind + "With &Missing Data..."] = RemoveIndivMissing;
  r[ind + "With Band Frequency &Below..."] = RemoveIndivBandBelow;
  r[ind + "With Band Frequency Abo&ve..."] = RemoveIndivBandAbove;
  r[loc + "With &Missing Data..."] = RemoveLociMissing;
  r[loc + "Mo&nomorphic..."] = RemoveLociMonomorphic;
  r[loc + "Monomorphic &Absences..."] = RemoveLociMonomorphicAbsences;
  r[loc + "Monomorphic &Presences"] = RemoveLociMonomorphicPresences;
  r[loc + "With Band Frequency &Below..."] = RemoveLociBandBelow;
  r[loc + "With Band Frequency Abo&ve..."] = RemoveLociBandAbove;
  r[loc + "With mo&re Missing Data than Presences"] = RemoveLociMoreMissing;
  r["&Options > &Missing Data Replacement Settings"] = MissingDataReplacementSettings;
}

}  // namespace velk
