// "&Analysis" > "Po&pulation Genetics": "&Reproducibility From Replicates..." (mismatch error
// rates of replicated samples, and on request the removal of unreliable loci and of the
// replicates) and "&Clone Groups..." (individuals within a distance threshold, written, added as
// groups or reduced to one per clone group and population).
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/commands/similarity.h"
#include "app/field_text.h"
#include "app/forms/replicates.h"
#include "app/group_selection.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "app/run_record.h"
#include "core/matrix_view.h"
#include "stats/popgen/clones.h"
#include "stats/popgen/replicates.h"
#include "util/format.h"
#include "util/text.h"

namespace velk {

namespace {

constexpr const char* kInvalidInput = "Invalid input. Please repeat.";
constexpr uint8_t kNeiLi = 3;

// Names joined by ", ".
std::string NameList(const std::vector<std::string>& names) {
  std::string s;
  // The separator is added only once s already holds text, so {"a", "b"} gives "a, b" and an empty
  // list gives "".
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// A rate in the block: 9 decimals, or "undefined" when nothing was compared.
std::string RateText(long double rate, int width) {
  // A negative rate means nothing was compared. The word is padded to the same width as the
  // numbers so the table's columns stay aligned.
  return rate < 0 ? PadLeft("undefined", static_cast<size_t>(width)) : RealToTextWD(rate, width, 9);
}

// The same in the tab-separated table, where R reads "NA" as missing.
std::string RateCell(long double rate) { return rate < 0 ? "NA" : RealToTextWD(rate, 0, 9); }

// Units removed by position (from 0), the order of the rest kept, with their labels. The original
// copy is untouched, so "Restore Original Matrix" brings everything back.
void RemoveAt(DataSet& d, const std::vector<bool>& indiv, const std::vector<bool>& loci) {
  const size_t n = d.IndivCount, L = d.LocusCount;
  std::vector<uint8_t> matrix;
  LabelList indiv_labels, locus_labels;
  // Labels are copied only as far as both the count and the label list reach. Both flag vectors
  // must be as long as IndivCount and LocusCount.
  for (size_t i = 0; i < n && i < d.IndivLabels.size(); ++i)
    if (!indiv[i]) indiv_labels.push_back(d.IndivLabels[i]);
  for (size_t l = 0; l < L && l < d.LocusLabels.size(); ++l)
    if (!loci[l]) locus_labels.push_back(d.LocusLabels[l]);
  const size_t kept_n = n - static_cast<size_t>(std::count(indiv.begin(), indiv.end(), true));
  const size_t kept_l = L - static_cast<size_t>(std::count(loci.begin(), loci.end(), true));
  matrix.reserve(kept_n * kept_l);
  // DataMatrix is stored locus by locus: individual i at locus l sits at l * n + i. Each kept
  // locus is therefore copied as one run of its kept individuals, and the new matrix keeps the
  // same layout with kept_n per locus.
  for (size_t l = 0; l < L; ++l) {
    if (loci[l]) continue;
    const uint8_t* locus = d.DataMatrix.data() + l * n;
    for (size_t i = 0; i < n; ++i)
      if (!indiv[i]) matrix.push_back(locus[i]);
  }
  d.DataMatrix = std::move(matrix);
  d.IndivLabels = std::move(indiv_labels);
  d.LocusLabels = std::move(locus_labels);
  d.IndivCount = static_cast<uint16_t>(kept_n);
  d.LocusCount = static_cast<uint32_t>(kept_l);
}

// Removing individuals needs the whole data set current: a selected group or locus set keeps a
// reserve that would no longer agree with it. The refusal names what to do.
bool RefuseRemovalUnderSelection(const Program& p, Ui& ui, const std::string& what) {
  // Group 0 and locus set 0 are the whole data, AllData and AllLoci, which are the only state in
  // which removal is allowed.
  if (p.data.CurrentGroup == 0 && p.CurrentLocusSet == 0) return false;
  ErrorMessage(ui, what +
                       " cannot be removed while a group or a locus set is selected. Select "
                       "\"AllData\" under \"Select Group Only\" and the locus set AllLoci "
                       "first. Nothing was written.");
  return true;
}

// The table file named in a dialog: one header line and rows of tab-separated cells.
void WriteTable(const std::string& file_name, const std::vector<std::string>& rows) {
  ReplacingFile table(file_name);
  for (const auto& r : rows) table.Line(r);
  table.Commit();
}

// After an invalid entry the dialog is shown again; the same rejected input twice means nobody
// is changing it (a script without a further answer), and the command ends as if cancelled.
template <typename T>
bool SameRejectedAgain(std::optional<T>& rejected, const T& input) {
  // The first rejection stores the input and returns false so the dialog is shown again. An
  // identical second input returns true, while a changed input replaces the stored one.
  if (rejected == input) return true;
  rejected = input;
  return false;
}

// ---- Reproducibility from replicates

// The group "Replicates": the first group after AllData whose last name part is "Replicates".
size_t ReplicatesGroup(const TDynFilterArray& groups) {
  // The search starts at 1 so that AllData is skipped. Because 0 can never be a match, it serves
  // as "not found".
  for (size_t g = 1; g < groups.size(); ++g)
    if (ShortName(groups[g].Name) == "Replicates") return g;
  return 0;
}

void WriteReplicatesBlock(OutputFile& out, const Program& p, const std::string& rule_text,
                          const ReplicatePairing& pairing, const ReplicateCounts& c,
                          const std::string& removed_text) {
  const LabelList& labels = p.data.IndivLabels;
  out.Line("Error rates from replicated samples (Bonin et al., 2004)");
  out.Line("Replicates: " + rule_text);
  out.Line("Replicate pairs: " + IntToText(static_cast<uint32_t>(pairing.pairs.size())) +
           "  Loci: " + IntToText(p.data.LocusCount));
  out.Line("Error rate per locus: mismatches / pairs scored (0 or 1) in both members");
  out.Line("Overall error rate: " + RateText(ErrorRate(c.mismatches, c.compared), 0) + " (" +
           std::to_string(c.mismatches) + " mismatches in " + std::to_string(c.compared) +
           " comparisons)");
  if (!pairing.unpaired.empty())
    out.Line("Replicates without their individual: " + NameList(pairing.unpaired));
  std::vector<std::string> empty;
  // Pairs with no locus scored in both members are listed by name, which explains the "undefined"
  // rates in the pair table below.
  for (size_t k = 0; k < pairing.pairs.size(); ++k)
    if (c.pair_compared[k] == 0)
      empty.push_back(labels[pairing.pairs[k].replicate] + " - " +
                      labels[pairing.pairs[k].individual]);
  if (!empty.empty()) out.Line("Pairs with no locus scored in both: " + NameList(empty));
  out.Line();
  out.Line(PadRight("Locus", 22) + PadLeft("Compared", 10) + PadLeft("Mismatches", 12) +
           PadLeft("Error rate", 14));
  for (uint32_t l = 0; l < p.data.LocusCount; ++l)
    out.Line(PadRight(p.data.LocusLabels[l], 22) + PadLeft(IntToText(c.locus_compared[l]), 10) +
             PadLeft(IntToText(c.locus_mismatches[l]), 12) +
             RateText(ErrorRate(c.locus_mismatches[l], c.locus_compared[l]), 14));
  out.Line();
  out.Line(PadRight("Replicate", 22) + PadRight("Individual", 22) + PadLeft("Compared", 10) +
           PadLeft("Mismatches", 12) + PadLeft("Error rate", 14));
  for (size_t k = 0; k < pairing.pairs.size(); ++k)
    out.Line(PadRight(labels[pairing.pairs[k].replicate], 22) +
             PadRight(labels[pairing.pairs[k].individual], 22) +
             PadLeft(IntToText(c.pair_compared[k]), 10) +
             PadLeft(IntToText(c.pair_mismatches[k]), 12) +
             RateText(ErrorRate(c.pair_mismatches[k], c.pair_compared[k]), 14));
  if (!removed_text.empty()) {
    out.Line();
    out.Line(removed_text);
  }
  out.Line();
}

// "&Reproducibility From Replicates...".
void ReproducibilityFromReplicates1Click(Program& p, Ui& ui) {
  ReplicateState& s = p.replicates;
  if (p.data.LocusCount == 0) {
    ErrorMessage(ui, "No loci: every locus has been removed, so there is nothing to compare.");
    return;
  }
  // The dialog opens with the values last accepted and kept in p.replicates.
  TReplicatesDlg form;
  form.RadioGroup1 = s.rule;
  form.Edit1 = s.suffix;
  form.CheckBox1 = s.remove;
  form.Edit2 = s.error_threshold;
  form.Edit3 = s.replicate_table;
  std::optional<double> threshold;
  std::optional<std::string> rejected;
  for (;;) {
    if (!ui.ShowForm(form)) return;
    threshold = TextToReal(form.Edit2);
    const std::string suffix = TrimSet(form.Edit1, " ");
    // Input is accepted when the pairing rule is 0 (by suffix) or 1 (by group) and the suffix is
    // not blank. The threshold must be a number from 0 to 100, but only when removal is ticked.
    if ((form.RadioGroup1 == 0 || form.RadioGroup1 == 1) && !suffix.empty() &&
        (!form.CheckBox1 || (threshold && *threshold >= 0 && *threshold <= 100)))
      break;
    ErrorMessage(ui, kInvalidInput);
    // The rejection key joins the rule, suffix, removal box and threshold text; the table name is
    // not part of it.
    const std::string now = std::to_string(form.RadioGroup1) + "\n" + form.Edit1 + "\n" +
                            (form.CheckBox1 ? "1" : "0") + "\n" + form.Edit2;
    if (SameRejectedAgain(rejected, now)) return;
  }
  // Settings are stored only after the input is accepted. The suffix and table name are stored
  // trimmed of spaces.
  s.rule = form.RadioGroup1;
  s.suffix = TrimSet(form.Edit1, " ");
  s.remove = form.CheckBox1;
  s.error_threshold = form.Edit2;
  s.replicate_table = TrimSet(form.Edit3, " ");

  const LabelList& labels = p.data.IndivLabels;
  ReplicatePairing pairing;
  std::string rule_text;
  if (s.rule == 0) {
    pairing = PairBySuffix(labels, s.suffix);
    rule_text = "individuals whose name ends with \"" + s.suffix + "\"";
    if (pairing.pairs.empty()) {
      ErrorMessage(ui, "No replicate pair found: no individual's name ends with \"" + s.suffix +
                           "\" while an individual of the same name without it is present. "
                           "Nothing was written.");
      return;
    }
  } else {
    const size_t g = ReplicatesGroup(p.GroupList);
    if (g == 0) {
      ErrorMessage(ui,
                   "No group \"Replicates\": make one with the replicate samples in the Group "
                   "Manager (or the data file's [Groups] block), or pair by the name suffix. "
                   "Nothing was written.");
      return;
    }
    // When a group is selected, members are checked against the full label list, so a member
    // outside the selection is not reported as unknown. The pairing itself still uses only the
    // current labels.
    const LabelList& whole = p.data.CurrentGroup != 0 ? p.data.FullIndivLabels : labels;
    std::vector<std::string> unknown, members;
    for (const auto& m : p.GroupList[g].Members) {
      members.push_back(m);
      if (std::find(whole.begin(), whole.end(), m) == whole.end()) unknown.push_back(m);
    }
    if (!unknown.empty()) {
      ErrorMessage(ui, "These members of the group " + p.GroupList[g].Name +
                           " name no individual of the data set: " + NameList(unknown) +
                           ". Nothing was written.");
      return;
    }
    pairing = PairByMembers(labels, members, s.suffix);
    rule_text = "members of the group " + p.GroupList[g].Name +
                ", each paired with the "
                "individual of its name without \"" +
                s.suffix + "\"";
    if (pairing.pairs.empty()) {
      ErrorMessage(ui, "No replicate pair found: no member of the group " + p.GroupList[g].Name +
                           " has an individual of its name without \"" + s.suffix +
                           "\" beside it. Nothing was written.");
      return;
    }
  }
  // The refusal comes after the pairing checks and before any file is touched, so a refused run
  // writes nothing.
  if (s.remove && RefuseRemovalUnderSelection(p, ui, "The replicate samples")) return;

  const ReplicateCounts c = CountReplicateMismatches(ViewOf(p.data), pairing.pairs);
  // What the removal takes, decided before anything is written so the block can say it.
  std::vector<bool> drop_indiv(p.data.IndivCount, false), drop_loci(p.data.LocusCount, false);
  std::string removed_text;
  uint32_t loci_removed = 0, indiv_removed = 0;
  if (s.remove) {
    // The threshold is a percentage: 5 becomes 0.05. A locus with 3 mismatches in 40 comparisons
    // has a rate of 0.075, which is above the limit, so it is dropped.
    const long double limit = static_cast<long double>(*threshold) / 100.0L;
    for (uint32_t l = 0; l < p.data.LocusCount; ++l) {
      const long double rate = ErrorRate(c.locus_mismatches[l], c.locus_compared[l]);
      // Loci with nothing compared have a negative rate and are always kept.
      if (rate >= 0 && rate > limit) drop_loci[l] = true, ++loci_removed;
    }
    for (const auto& pair : pairing.pairs)
      if (!drop_indiv[pair.replicate]) drop_indiv[pair.replicate] = true, ++indiv_removed;
    removed_text = "Removing " + IntToText(loci_removed) + " loci with error rate >" +
                   TrimSet(RealToTextWD(*threshold, 0, 2), " ") + "% and " +
                   IntToText(indiv_removed) + " replicate samples";
  }

  // The tab-separated table is written only when a file name was given, and before the analysis
  // block.
  if (!s.replicate_table.empty()) {
    std::vector<std::string> rows = {"locus\tcompared\tmismatches\terror_rate"};
    for (uint32_t l = 0; l < p.data.LocusCount; ++l)
      rows.push_back(p.data.LocusLabels[l] + "\t" + IntToText(c.locus_compared[l]) + "\t" +
                     IntToText(c.locus_mismatches[l]) + "\t" +
                     RateCell(ErrorRate(c.locus_mismatches[l], c.locus_compared[l])));
    WriteTable(s.replicate_table, rows);
  }
  const bool rewrite = ConfirmAppend(ui, p.settings.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  WriteReplicatesBlock(out, p, rule_text, pairing, c, removed_text);
  out.Close();

  // The pairs are kept as label pairs so they survive later removals. ReplicateDistance uses them
  // to suggest a clone threshold.
  s.pairs.clear();
  for (const auto& pair : pairing.pairs)
    s.pairs.emplace_back(labels[pair.replicate], labels[pair.individual]);
  StatusMessage(p, ui,
                "Error rates of " + IntToText(static_cast<uint32_t>(pairing.pairs.size())) +
                    " replicate pairs written to analysis output file");
  // Removal comes last, so the table and block describe the data as it was compared.
  if (s.remove) {
    RemoveAt(p.data, drop_indiv, drop_loci);
    StatusMessage(p, ui, removed_text);
    NoteFilter(p, removed_text);
  }
}

// ---- Clone groups

const char* LinkageName(CloneLinkage linkage) {
  // Farthest, and any value outside the enum, falls through to the return after the switch.
  switch (linkage) {
    case CloneLinkage::Nearest:
      return "nearest neighbour (single linkage)";
    case CloneLinkage::Average:
      return "average neighbour (UPGMA)";
    case CloneLinkage::Farthest:
      break;
  }
  return "farthest neighbour (complete linkage)";
}

// The largest distance between the members of the replicate pairs last found that are both in
// the current matrix, rounded up to 9 decimals; nothing when no pair is there.
std::optional<long double> ReplicateDistance(const Program& p, const SimilarityMatrix& m) {
  std::unordered_map<std::string, uint32_t> position;
  for (uint32_t i = 0; i < p.data.IndivLabels.size(); ++i)
    position.emplace(p.data.IndivLabels[i], i + 1);
  std::optional<long double> largest;
  for (const auto& [a, b] : p.replicates.pairs) {
    const auto ia = position.find(a), ib = position.find(b);
    if (ia == position.end() || ib == position.end()) continue;
    // Pairs whose distance is not finite are skipped. If every pair is skipped, the result stays
    // empty.
    const double d = CloneDistance(m.At(ia->second, ib->second), p.sim_coefficient == kNeiLi);
    if (std::isfinite(d) && (!largest || d > *largest)) largest = d;
  }
  // The value is rounded up to 9 decimals. For example, 0.1234567891 scales to 123456789.1, rounds
  // up to 123456790 and gives 0.12345679. The 1e-3 margin keeps a value already on 9 decimals,
  // slightly over because of floating point, from moving up one step.
  if (largest) largest = std::ceil(*largest * 1e9L - 1e-3L) / 1e9L;
  return largest;
}

bool IsCloneGroupName(const std::string& name) {
  // The prefix is 15 characters long, so "AllData/Clones/3" matches, while "AllData/Clones/3/x"
  // and "AllData/Clones" do not.
  return name.rfind("AllData/Clones/", 0) == 0 && name.find('/', 15) == std::string::npos;
}

// The populations of the individuals: the first group of the level (clone groups are no
// populations) that holds each; individuals in none share one more number.
std::vector<uint32_t> PopulationOf(const Program& p, unsigned level) {
  const LabelList& labels = p.data.IndivLabels;
  std::unordered_map<std::string, uint32_t> position;
  for (uint32_t i = 0; i < labels.size(); ++i) position.emplace(labels[i], i);
  // UINT32_MAX marks an individual not yet placed in any population.
  std::vector<uint32_t> pop(labels.size(), UINT32_MAX);
  uint32_t number = 0;
  for (size_t g = 1; g < p.GroupList.size(); ++g) {
    if (LevelOfName(p.GroupList[g].Name) != level || IsCloneGroupName(p.GroupList[g].Name))
      continue;
    for (const auto& m : p.GroupList[g].Members) {
      const auto it = position.find(m);
      // An individual in several groups of the level keeps the number of the first of them.
      if (it != position.end() && pop[it->second] == UINT32_MAX) pop[it->second] = number;
    }
    // The number advances for every group of the level, even one that holds none of the current
    // individuals. Example: with level groups A and B, A's members get 0, B's get 1 and the rest
    // get 2.
    ++number;
  }
  for (auto& q : pop)
    if (q == UINT32_MAX) q = number;
  return pop;
}

// The deepest level of the groups other than clone groups; at least 2.
unsigned DeepestLevel(const TDynFilterArray& groups) {
  // The value is at least 2, so the level list in the dialog always has at least one entry.
  unsigned deepest = 2;
  for (size_t g = 1; g < groups.size(); ++g)
    if (!IsCloneGroupName(groups[g].Name)) deepest = std::max(deepest, LevelOfName(groups[g].Name));
  return deepest;
}

// "one level below AllData" for level 2.
std::string BelowText(unsigned level) {
  static const char* const kWords[] = {"one", "two", "three", "four", "five"};
  // For level 2, below is 1, which gives "one level below AllData". For level 8 it gives "7 levels
  // below AllData".
  const unsigned below = level - 1;
  return (below <= 5 ? std::string(kWords[below - 1]) : std::to_string(below)) +
         (below == 1 ? " level" : " levels") + " below AllData";
}

// "&Clone Groups...".
void CloneGroups1Click(Program& p, Ui& ui) {
  ReplicateState& s = p.replicates;
  const SimilarityMatrix* m = CurrentMatrixFor(p, ui);
  if (m == nullptr) return;
  if (m->n < 2) {
    ErrorMessage(ui, "Clone groups need at least two individuals.");
    return;
  }
  TCloneGroupsDlg form;
  form.matrix = p.MatrixLabel;
  const std::optional<long double> suggested = ReplicateDistance(p, *m);
  if (suggested) form.suggestion = RealToTextWD(*suggested, 0, 9);
  // A distance suggested from the replicate pairs takes precedence over the threshold saved from
  // the last run.
  form.Edit1 = suggested ? form.suggestion : s.clone_threshold;
  form.RadioGroup1 = s.linkage;
  form.RadioGroup2 = s.clone_action;
  form.Edit2 = s.clone_table;
  const unsigned deepest = DeepestLevel(p.GroupList);
  form.levels.clear();
  // Entry k of the level list stands for level k + 2.
  for (unsigned level = 2; level <= deepest; ++level)
    form.levels.push_back("Groups " + BelowText(level));
  // The saved level is preselected only if it still exists; otherwise the first entry is used.
  form.ComboBox1 = s.population_level >= 2 && static_cast<unsigned>(s.population_level) <= deepest
                       ? s.population_level - 2
                       : 0;
  std::optional<double> threshold;
  std::optional<std::string> rejected;
  for (;;) {
    if (!ui.ShowForm(form)) return;
    threshold = TextToReal(form.Edit1);
    // Input is accepted when the threshold is a non-negative number, both radio choices are 0 to 2
    // and a listed level is chosen.
    if (threshold && *threshold >= 0 && form.RadioGroup1 >= 0 && form.RadioGroup1 <= 2 &&
        form.RadioGroup2 >= 0 && form.RadioGroup2 <= 2 && form.ComboBox1 >= 0 &&
        static_cast<size_t>(form.ComboBox1) < form.levels.size())
      break;
    ErrorMessage(ui, kInvalidInput);
    // The rejection key holds the threshold text and both radio choices.
    const std::string now = form.Edit1 + "\n" + std::to_string(form.RadioGroup1) + "\n" +
                            std::to_string(form.RadioGroup2);
    if (SameRejectedAgain(rejected, now)) return;
  }
  s.clone_threshold = form.Edit1;
  s.linkage = form.RadioGroup1;
  s.clone_action = form.RadioGroup2;
  s.clone_table = TrimSet(form.Edit2, " ");
  s.population_level = form.ComboBox1 + 2;
  const auto linkage = static_cast<CloneLinkage>(s.linkage);
  // Action 2 removes individuals; action 1 adds groups; action 0 only writes the results.
  if (s.clone_action == 2 && RefuseRemovalUnderSelection(p, ui, "Individuals")) return;
  // Earlier clone groups are replaced; a selected one would leave the selection without its group.
  if (s.clone_action == 1 && p.data.CurrentGroup > 0 &&
      static_cast<size_t>(p.data.CurrentGroup) < p.GroupList.size() &&
      IsCloneGroupName(p.GroupList[p.data.CurrentGroup].Name)) {
    ErrorMessage(ui, "The clone group " + p.GroupList[p.data.CurrentGroup].Name +
                         " is selected and would be replaced. Select \"AllData\" under \"Select "
                         "Group Only\" first. Nothing was written.");
    return;
  }

  StatusMessage(p, ui, "Finding clone groups...");
  // Each individual receives a lineage number; numbers start at 0, since their maximum plus one
  // gives the count of lineages.
  const std::vector<uint32_t> lineage =
      CloneGroups(*m, p.sim_coefficient == kNeiLi, *threshold, linkage);
  const LabelList& labels = p.data.IndivLabels;
  const uint32_t n = m->n;
  const uint32_t lineages =
      lineage.empty() ? 0 : *std::max_element(lineage.begin(), lineage.end()) + 1;
  std::vector<std::vector<uint32_t>> members(lineages);
  for (uint32_t i = 0; i < n; ++i) members[lineage[i]].push_back(i);
  // Clone groups: the lineages of more than one individual, numbered from 1 in the same order.
  std::vector<uint32_t> clone_number(lineages, 0);
  uint32_t clones = 0, in_clones = 0;
  // Only lineages with more than one member become clone groups, numbered in lineage order.
  // Example: lineages {0, 1, 0, 2} make lineage 0 Clones/1, while lineages 1 and 2 get no clone
  // number.
  for (uint32_t g = 0; g < lineages; ++g)
    if (members[g].size() > 1)
      clone_number[g] = ++clones, in_clones += static_cast<uint32_t>(members[g].size());

  std::vector<bool> drop(n, false);
  uint32_t dropped = 0;
  // In index order, the first individual of each (lineage, population) pair is kept and any later
  // one is dropped. A single-member lineage is always kept. Two clones in different populations
  // are both kept.
  if (s.clone_action == 2) {
    const std::vector<uint32_t> pop = PopulationOf(p, static_cast<unsigned>(s.population_level));
    std::set<std::pair<uint32_t, uint32_t>> seen;  // (lineage, population) kept once
    for (uint32_t i = 0; i < n; ++i)
      if (!seen.emplace(lineage[i], pop[i]).second) drop[i] = true, ++dropped;
  }
  const std::string threshold_text = TrimSet(RealToTextWD(*threshold, 0, 9), " ");
  const std::string removed_text = "Removing " + IntToText(dropped) +
                                   " individuals: one kept per clone group and population "
                                   "(distance <= " +
                                   threshold_text + ", " + LinkageName(linkage) + "; populations " +
                                   BelowText(static_cast<unsigned>(s.population_level)) + ")";

  // The table numbers lineages from 1 and gives NA to individuals that are in no clone group.
  if (!s.clone_table.empty()) {
    std::vector<std::string> rows = {"individual\tlineage\tlineage_size\tclone_group"};
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t g = lineage[i];
      rows.push_back(labels[i] + "\t" + IntToText(g + 1) + "\t" +
                     IntToText(static_cast<uint32_t>(members[g].size())) + "\t" +
                     (clone_number[g] ? "Clones/" + IntToText(clone_number[g]) : "NA"));
    }
    WriteTable(s.clone_table, rows);
  }
  const bool rewrite = ConfirmAppend(ui, p.settings.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  out.Line("Clone groups: individuals within a distance threshold");
  out.Line("Matrix: " + p.MatrixLabel + "  Individuals: " + IntToText(n) + "  Distance: " +
           (p.sim_coefficient == kNeiLi ? "the matrix's Nei-Li distance" : "1 - similarity"));
  out.Line("Threshold: " + threshold_text + "  Rule: " + LinkageName(linkage));
  out.Line("Clone groups: " + IntToText(clones) + " (" + IntToText(in_clones) +
           " individuals)  Lineages in all (single individuals included): " + IntToText(lineages));
  for (uint32_t g = 0; g < lineages; ++g) {
    if (!clone_number[g]) continue;
    std::vector<std::string> names;
    for (uint32_t i : members[g]) names.push_back(labels[i]);
    out.Line("  Clones/" + IntToText(clone_number[g]) + " (" +
             IntToText(static_cast<uint32_t>(names.size())) + "): " + NameList(names));
  }
  if (s.clone_action == 2) out.Line(removed_text);
  out.Line();
  out.Close();
  StatusMessage(p, ui, IntToText(clones) + " clone groups written to analysis output file");

  if (s.clone_action == 1) {
    // The clone groups go two levels below AllData with no group "AllData/Clones": the
    // populations one level below AllData stay as they were.
    const size_t current = static_cast<size_t>(p.data.CurrentGroup);
    size_t before_current = 0;
    TDynFilterArray kept;
    // Group 0, AllData, is always kept. Every earlier clone group is dropped and replaced by the
    // new set.
    for (size_t g = 0; g < p.GroupList.size(); ++g) {
      if (g > 0 && IsCloneGroupName(p.GroupList[g].Name)) {
        // Counting the removed groups that come before the selected one lets the selected index be
        // shifted so it still points to the same group.
        if (g < current) ++before_current;
        continue;
      }
      kept.push_back(std::move(p.GroupList[g]));
    }
    for (uint32_t g = 0; g < lineages; ++g) {
      if (!clone_number[g]) continue;
      dsfilterrec group;
      group.Name = "AllData/Clones/" + IntToText(clone_number[g]);
      for (uint32_t i : members[g]) group.Members.push_back(labels[i]);
      group.MemberCount = static_cast<uint32_t>(group.Members.size());
      group.Kind = 1;
      kept.push_back(std::move(group));
    }
    p.GroupList = std::move(kept);
    p.data.CurrentGroup -= static_cast<int32_t>(before_current);
    // The Group Manager's choice is reset to 0 because the group indices have changed.
    p.ManagerGroup = 0;
    RebuildGroupMenu(p, ui);
    StatusMessage(p, ui,
                  clones == 0 ? std::string("No clone groups to add as groups")
                              : IntToText(clones) +
                                    " clone groups added as groups AllData/Clones/1 to "
                                    "AllData/Clones/" +
                                    IntToText(clones));
  } else if (s.clone_action == 2) {
    // Only individuals are removed; all loci are kept.
    RemoveAt(p.data, drop, std::vector<bool>(p.data.LocusCount, false));
    StatusMessage(p, ui, removed_text);
    NoteFilter(p, removed_text);
  }
}

}  // namespace

void RegisterReplicateCloneCommands(Registry& r) {
  // Both commands sit under the same submenu path.
  const std::string pg = "&Analysis > Po&pulation Genetics > ";
  r[pg + "&Reproducibility From Replicates..."] = ReproducibilityFromReplicates1Click;
  r[pg + "&Clone Groups..."] = CloneGroups1Click;
}

}  // namespace velk
