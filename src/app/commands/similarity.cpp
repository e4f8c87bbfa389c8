// "&Analysis" similarity commands (standard, minimum, maximum and average similarity) and
// "Similarity &Coefficient Selection" of "&Options".
#include "app/commands/similarity.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "app/forms/similarity.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "stats/average.h"
#include "stats/pair_counts.h"
#include "stats/similarity.h"
#include "util/format.h"
#include "util/memory_need.h"

namespace velk {

const SimilarityMatrix* CurrentMatrixFor(Program& p, Ui& ui) {
  const SimilarityMatrix* m = p.CurrentSimilarity();
  if (m == nullptr) {
    ErrorMessage(ui,
                 "No similarity matrix has been calculated yet. Calculate one with Standard, "
                 "Minimum, Maximum or Average Similarity first.");
    return nullptr;
  }
  if (m->n != p.data.IndivCount || p.sim_individuals != p.data.IndivLabels ||
      p.sim_selection != p.selection_serial) {
    ErrorMessage(ui, "The current similarity matrix (" + p.MatrixLabel + ", " +
                         std::to_string(m->n) + " OTUs) was computed for another data set (now " +
                         std::to_string(p.data.IndivCount) +
                         " OTUs). Calculate the similarity matrix again.");
    return nullptr;
  }
  return m;
}

void WriteSimilarityMatrix(const Program& p, const SimilarityMatrix& m, const LabelList& labels,
                           const std::string& title, bool rewrite) {
  AnalysisFile file(p, rewrite);
  WriteSimilarityMatrix(file.stream(), m, labels, title);
  file.Close();
}

void WriteDistanceMatrices(const Program& p, const SimilarityMatrix& m, const std::string& title) {
  const Settings& s = p.settings;
  if (s.DistanceOutput)
    WriteSimilarityMatrix(p, DistanceTransform(m), p.data.IndivLabels,
                          "Distances d=1-s (" + title + ")", false);
  if (s.SqrtDistanceOutput)
    WriteSimilarityMatrix(p, SqrtDistanceTransform(m), p.data.IndivLabels,
                          "Distances d=sqrt(1-s) (" + title + ")", false);
}

namespace {

SimilarityMatrix& Slot(Program& p, SimSlot slot) { return p.sim_slots[static_cast<int>(slot)]; }

// Empties a slot. A current matrix that lived there is gone with it: until a command makes a
// new one current, nothing may read the old one under its old label.
void DiscardSlot(Program& p, SimSlot slot) {
  if (p.current_sim == static_cast<int>(slot)) {
    p.current_sim = -1;
    p.MatrixLabel.clear();
  }
  Slot(p, slot) = SimilarityMatrix();
}

// Readies a slot for a fill that writes every entry. Its memory is kept when the new matrix fits
// in it (and uses at least half of it), so repeating a command on a data set of the same size
// neither allocates nor clears 16 bytes an entry first. A current matrix that lived there stops
// being current, as with DiscardSlot.
SimilarityMatrix& ReuseSlot(Program& p, SimSlot slot, uint16_t n) {
  if (p.current_sim == static_cast<int>(slot)) {
    p.current_sim = -1;
    p.MatrixLabel.clear();
  }
  SimilarityMatrix& m = Slot(p, slot);
  const size_t size = TriangleSize(n);
  if (size <= m.v.capacity() && 2 * size >= m.v.capacity()) {
    m.n = n;
    m.v.resize(size);
  } else {
    m = SimilarityMatrix();  // the old memory goes before the new is taken
    m = SimilarityMatrix(n);
  }
  return m;
}

void MakeCurrent(Program& p, SimSlot slot, const std::string& label) {
  p.MakeSimilarityCurrent(static_cast<int>(slot), label);
}

struct FormText {
  SimForm form;
  SimSlot slot;
  const char* status_word;   // "" or "Minimum " / "Maximum "
  const char* title_word;    // "Standard", "Minimum", "Maximum"
  const char* label_prefix;  // "Std", "Min", "Max"
};

constexpr FormText kForms[] = {
    {SimForm::Standard, SimSlot::Standard, "", "Standard", "Std"},
    {SimForm::Minimum, SimSlot::Minimum, "Minimum ", "Minimum", "Min"},
    {SimForm::Maximum, SimSlot::Maximum, "Maximum ", "Maximum", "Max"},
};

// "Stan&dard Similarity", "Mi&nimum Similarity" and "Ma&ximum Similarity" differ only in the
// form, the slot and their words.
void SimilarityCommand(Program& p, Ui& ui, const FormText& f) {
  const Settings& s = p.settings;
  const std::string name = CoefficientName(s.SimilarityCoefficient);
  // The matrix, and one distance copy of it while it is written.
  if (const auto refusal =
          MemoryRefusal(std::string("The ") + f.title_word + " similarity matrix of " +
                            std::to_string(p.data.IndivCount) + " individuals",
                        2 * TriangleBytes(p.data.IndivCount, sizeof(long double)))) {
    ErrorMessage(ui, *refusal);
    return;
  }
  SimilarityMatrix& m = ReuseSlot(p, f.slot, p.data.IndivCount);
  StatusMessage(p, ui,
                std::string("Calculating ") + f.status_word + name +
                    " matrix and saving it to analysis output file");
  UiReporter reporter(ui);
  const PackedBands packed(p.data);
  // An unknown coefficient computes nothing: writing the empty matrix as a result, or making
  // it current, would pass it off as one.
  if (!ComputeMatrix(f.form, packed, s.SimilarityCoefficient, s.NeiLi_R, m, reporter)) {
    m = SimilarityMatrix();
    return;
  }
  const bool rewrite = ConfirmAppend(ui, s.AnalysisFileName);
  const std::string title = std::string(f.title_word) + " " + name + " coefficients";
  WriteSimilarityMatrix(p, m, p.data.IndivLabels, title, rewrite);
  WriteDistanceMatrices(p, m, title);
  MakeCurrent(p, f.slot, f.label_prefix + name);
}

void Jaccard1Click(Program& p, Ui& ui) { SimilarityCommand(p, ui, kForms[0]); }
void Jaccard2Click(Program& p, Ui& ui) { SimilarityCommand(p, ui, kForms[1]); }
void MaximumJaccard1Click(Program& p, Ui& ui) { SimilarityCommand(p, ui, kForms[2]); }

void AverageJaccard2Click(Program& p, Ui& ui) {
  const Settings& s = p.settings;
  const uint32_t jc = s.JC;
  const std::string name = CoefficientName(s.SimilarityCoefficient);
  // Refused before anything changes: with JC = 0 no mean exists, and Nei-Li's minimum holds the
  // larger distances (and -1 for undefined pairs), so no value lies between the two bounds.
  if (jc == 0) {
    ErrorMessage(ui,
                 "Average Similarity needs at least one random draw per entry, but JC is 0. "
                 "Set JC to 1 or more in Replicate Analysis Settings.");
    return;
  }
  if (s.SimilarityCoefficient == kNeiLi) {
    ErrorMessage(ui,
                 "Average Similarity is not available for the Nei-Li distance: its minimum "
                 "and maximum matrices do not bound a similarity between 0 and 1. Choose "
                 "Jaccard, Dice or SMC in Similarity Coefficient Selection.");
    return;
  }
  // Four matrices (minimum, maximum, mean, deviation) and a distance copy while one is written.
  if (const auto refusal = MemoryRefusal(
          "Average similarity of " + std::to_string(p.data.IndivCount) + " individuals",
          5 * TriangleBytes(p.data.IndivCount, sizeof(long double)))) {
    ErrorMessage(ui, *refusal);
    return;
  }
  for (SimSlot slot : {SimSlot::Minimum, SimSlot::Maximum, SimSlot::Average, SimSlot::StdDev})
    DiscardSlot(p, slot);
  const uint16_t n = p.data.IndivCount;
  SimilarityMatrix& min = Slot(p, SimSlot::Minimum);
  SimilarityMatrix& max = Slot(p, SimSlot::Maximum);
  SimilarityMatrix& avg = Slot(p, SimSlot::Average);
  SimilarityMatrix& sd = Slot(p, SimSlot::StdDev);
  min = SimilarityMatrix(n);
  max = SimilarityMatrix(n);
  avg = SimilarityMatrix(n);
  sd = SimilarityMatrix(n);
  SimilarityMatrix variance(n);

  UiReporter reporter(ui);
  {
    const PackedBands packed(p.data);
    // Both fills run, so an unknown coefficient shows the message of each.
    const bool min_done =
        ComputeMinimumMatrix(packed, s.SimilarityCoefficient, s.NeiLi_R, min, reporter);
    const bool max_done =
        ComputeMaximumMatrix(packed, s.SimilarityCoefficient, s.NeiLi_R, max, reporter);
    if (!min_done || !max_done) {
      for (SimSlot slot : {SimSlot::Minimum, SimSlot::Maximum, SimSlot::Average, SimSlot::StdDev})
        DiscardSlot(p, slot);
      return;
    }
  }
  const bool done =
      DrawAverageMatrix(min, max, min.v.size(), jc, p.rng, avg, variance, sd,
                        [&ui](uint64_t k, uint64_t total) { return ui.Progress(k, total); });
  if (!done) {
    // Cancelled: half-drawn averages are no result; the bounds are complete and stay.
    DiscardSlot(p, SimSlot::Average);
    DiscardSlot(p, SimSlot::StdDev);
    return;
  }
  const std::string draws = std::to_string(jc);
  StatusMessage(p, ui,
                "Calculating Average " + name + " matrix from " + draws +
                    " replicates and saving it to analysis output file");
  const bool rewrite = ConfirmAppend(ui, s.AnalysisFileName);
  const LabelList& labels = p.data.IndivLabels;
  WriteSimilarityMatrix(p, avg, labels,
                        "Average " + name + " coefficients (" + draws + " random draws)", rewrite);
  WriteSimilarityMatrix(p, variance, labels,
                        "Variance on " + name + " (" + draws + " random draws)", false);
  WriteSimilarityMatrix(p, sd, labels, "StdDev on " + name + " (" + draws + " random draws)",
                        false);
  WriteDistanceMatrices(p, avg, "Average " + name + " coefficients");
  MakeCurrent(p, SimSlot::Average, "Avg" + name + draws + "x");
}

// A decimal number with a point, as typed: optional spaces around it, an optional sign, an
// optional exponent. Words such as "inf" or "nan" are no numbers here.
bool ParseDecimal(const std::string& text, double& value) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const char* begin = text.data() + first;
  const char* end = text.data() + text.find_last_not_of(' ') + 1;
  const char* digits = begin;
  if (*begin == '+')
    digits = ++begin;
  else if (*begin == '-')
    ++digits;
  if (digits >= end || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.'))
    return false;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
  value = v;
  return true;
}

void SimilarityCoefficientSlection1Click(Program& p, Ui& ui) {
  Settings& s = p.settings;
  TSelCDlg dlg;
  dlg.RadioGroup1 = s.SimilarityCoefficient <= kNeiLi ? s.SimilarityCoefficient : -1;
  dlg.CheckBox1 = s.DistanceOutput;
  dlg.CheckBox2 = s.SqrtDistanceOutput;
  dlg.Edit1 = RealToTextWD(s.NeiLi_R, 10, 9);
  if (!ui.ShowForm(dlg)) return;
  s.SimilarityCoefficient = static_cast<uint8_t>(dlg.RadioGroup1);
  s.DistanceOutput = dlg.CheckBox1;
  s.SqrtDistanceOutput = dlg.CheckBox2;
  std::string name;
  switch (dlg.RadioGroup1) {
    case kJaccard:
    case kDice:
    case kSMC:
      name = CoefficientName(static_cast<uint8_t>(dlg.RadioGroup1));
      break;
    case kNeiLi: {
      name = CoefficientName(kNeiLi);
      double r = 0;
      if (ParseDecimal(dlg.Edit1, r))
        s.NeiLi_R = r;
      else
        ErrorMessage(ui, "Invalid input for NeiLi_R.");
      break;
    }
    default:
      ErrorMessage(ui, "Unknown similarity coefficient");
  }
  std::string status = "Similarity coefficient set to " + name + ".";
  if (dlg.RadioGroup1 == kNeiLi) status += " (With R=" + RealToTextWD(s.NeiLi_R, 10, 9) + ".)";
  if (s.DistanceOutput) status += " DistanceOutput option on.";
  if (s.SqrtDistanceOutput) status += " SqrtDistanceOutput option on.";
  StatusMessage(p, ui, status);
}

}  // namespace

void RegisterSimilarityCommands(Registry& r) {
  r["&Analysis > Stan&dard Similarity"] = Jaccard1Click;
  r["&Analysis > Mi&nimum Similarity"] = Jaccard2Click;
  r["&Analysis > Ma&ximum Similarity"] = MaximumJaccard1Click;
  r["&Analysis > &Average Similarity"] = AverageJaccard2Click;
  r["&Options > Similarity &Coefficient Selection"] = SimilarityCoefficientSlection1Click;
}

}  // namespace velk
