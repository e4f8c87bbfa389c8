// "&Analysis" > "A&MOVA...": the analysis of molecular variance over the groups of the data set,
// with its permutation tests, appended to the analysis output file.
#include "app/forms/amova.h"

#include <optional>
#include <string>
#include <tuple>

#include "app/field_text.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "core/matrix_view.h"
#include "stats/amova.h"
#include "stats/amova_design.h"
#include "util/format.h"
#include "util/memory_need.h"

namespace velk {

namespace {

// The groups the analysis reads and the group whose sub-groups are the populations.
struct AmovaScope {
  // The group whose direct sub-groups are the populations, or the regions in a two-level analysis.
  std::string base;
  // A copy of the group list; ScopeOf may erase an entry, and p.GroupList is left unchanged.
  TDynFilterArray groups;
};

// A selected group with sub-groups is analysed alone (one region): its sub-groups are the
// populations. A selected group without sub-groups keeps the populations below AllData, narrowed
// to its individuals; the selected group itself is then no population.
AmovaScope ScopeOf(const Program& p) {
  const int g = p.data.CurrentGroup;
  // No current group, or an index past the list, uses every group below AllData.
  if (g <= 0 || static_cast<size_t>(g) >= p.GroupList.size()) return {"AllData", p.GroupList};
  const std::string& name = p.GroupList[g].Name;
  // The selected group has sub-groups, so it becomes the base and only its sub-tree is analysed.
  if (!AmovaPopulationGroups(p.GroupList, name).empty()) return {name, p.GroupList};
  AmovaScope scope{"AllData", p.GroupList};
  // Erased from the copy so the selected group is not itself taken as one of the populations below
  // AllData.
  scope.groups.erase(scope.groups.begin() + g);
  return scope;
}

std::string DistanceProblemText(const AmovaDistanceProblem& problem, const LabelList& labels) {
  if (problem.kind == AmovaDistanceProblem::Kind::NoCompleteLocus)
    return "No locus is scored in every individual, so AMOVA over complete loci has no data. "
           "Count the differences over the loci both individuals scored instead.";
  // problem.a and problem.b index the individual labels.
  return "The individuals " + labels[problem.a] + " and " + labels[problem.b] +
         " have no locus scored in both, so their distance is undefined and AMOVA cannot be "
         "computed. Remove individuals with much missing data first.";
}

void WriteBlock(OutputFile& out, const Program& p, const AmovaHierarchy& h,
                const AmovaDistanceResult& dist, bool complete_loci, const AmovaResult& r,
                uint32_t permutations, uint64_t seed, const std::string& base) {
  const AmovaDesign& d = h.design;
  // Two levels print four source rows and three Phi values, one level three rows and one Phi.
  const bool two = d.TwoLevels();
  out.Line("AMOVA, analysis of molecular variance (Excoffier et al., 1992)");
  out.Line("Individuals: " + IntToText(static_cast<uint32_t>(d.pop.size())) +
           "  Loci: " + IntToText(p.data.LocusCount));
  out.Line("Distance: number of loci at which two individuals differ (squared Euclidean)");
  if (complete_loci)
    out.Line("Missing data: only the " + IntToText(dist.loci_used) +
             " loci without missing data are used");
  else
    out.Line("Missing data: differences over the loci both individuals scored, scaled to " +
             IntToText(dist.loci_used) + " loci");
  out.Line();
  std::vector<uint32_t> pop_size(d.pops, 0);
  // d.pop holds each individual's population index, so {0,0,1} gives sizes {2,1}.
  for (uint32_t q : d.pop) ++pop_size[q];
  if (!two) {
    out.Line("Populations (groups one level below " + base + "): " + IntToText(d.pops));
    for (uint32_t q = 0; q < d.pops; ++q)
      out.Line("  " + h.pop_names[q] + ": " + IntToText(pop_size[q]) + " individuals");
  } else {
    out.Line("Regions (groups one level below " + base + "): " + IntToText(d.regions) +
             "  Populations (their sub-groups): " + IntToText(d.pops));
    // Each region scans every population, so a region lists its populations in population-index
    // order.
    for (uint32_t g = 0; g < d.regions; ++g) {
      uint32_t pops = 0, indivs = 0;
      for (uint32_t q = 0; q < d.pops; ++q)
        if (d.region[q] == g) ++pops, indivs += pop_size[q];
      out.Line("  " + h.region_names[g] + ": " + IntToText(pops) + " populations, " +
               IntToText(indivs) + " individuals");
      for (uint32_t q = 0; q < d.pops; ++q)
        if (d.region[q] == g)
          out.Line("    " + h.pop_names[q] + ": " + IntToText(pop_size[q]) + " individuals");
    }
  }
  out.Line();
  const std::vector<std::string> sources =
      two ? std::vector<std::string>{"Among Regions", "Among Pops within Regions", "Within Pops",
                                     "Total"}
          : std::vector<std::string>{"Among Pops", "Within Pops", "Total"};
  out.Line(PadRight("Source", 26) + PadLeft("df", 6) + PadLeft("SSD", 18) + PadLeft("MSD", 18) +
           PadLeft("Variance", 18) + PadLeft("%", 10));
  const AmovaTable& t = r.table;
  for (size_t k = 0; k < sources.size(); ++k) {
    out.Line(PadRight(sources[k], 26) + PadLeft(IntToText(static_cast<uint32_t>(t.df[k])), 6) +
             RealToTextWD(t.ssd[k], 18, 9) + RealToTextWD(t.msd[k], 18, 9) +
             RealToTextWD(t.sigma[k], 18, 9) + RealToTextWD(t.percent[k], 8, 2) + " %");
  }
  out.Line();
  const std::vector<std::string> names =
      two ? std::vector<std::string>{"Phi_RT", "Phi_PR", "Phi_PT"}
          : std::vector<std::string>{"Phi_PT"};
  const std::vector<std::string> schemes =
      two ? std::vector<std::string>{"populations permuted among regions",
                                     "individuals permuted among populations within regions",
                                     "individuals permuted among all populations"}
          : std::vector<std::string>{"individuals permuted among populations"};
  for (size_t k = 0; k < names.size(); ++k) {
    std::string line = names[k] + " = " + RealToText(t.phi[k]);
    // When r.p is empty only the Phi value is printed.
    if (!r.p.empty()) line += "   p = " + RealToText(r.p[k]) + "   (" + schemes[k] + ")";
    out.Line(line);
  }
  if (permutations == 0)
    out.Line("No permutation test (0 permutations)");
  else
    out.Line("Permutations: " + IntToText(permutations) +
             " per test   Seed: " + std::to_string(seed));
  out.Line();
}

// "A&MOVA...".
void AMOVA1Click(Program& p, Ui& ui) {
  Settings& s = p.settings;
  const AmovaScope scope = ScopeOf(p);
  const std::string& base = scope.base;
  // Refuse before asking anything when even the populations are not usable.
  const AmovaHierarchy one_level =
      BuildAmovaHierarchy(scope.groups, base, p.data.IndivLabels, false);
  if (!one_level.error.empty()) {
    ErrorMessage(ui, one_level.error);
    return;
  }
  TAmovaDlg form;
  form.base = base;
  // Two levels are offered only when the groups below base have sub-groups of their own.
  form.two_levels_offered = !AmovaSubGroups(scope.groups, base).empty();
  // A saved choice of two levels falls back to one when two are not offered.
  form.RadioGroup1 = s.AmovaLevels == 2 && form.two_levels_offered ? 1 : 0;
  form.RadioGroup2 = s.AmovaMissingData == 1 ? 1 : 0;
  form.Edit1 = IntToText(s.AmovaPermutations);
  std::optional<uint32_t> permutations;
  std::optional<std::tuple<int, int, std::string>> rejected;
  for (;;) {
    // Returns false on Cancel, or under ScriptedUi when the queued fields were refused.
    if (!ui.ShowForm(form)) return;
    permutations = ParseCount(form.Edit1);
    const int max_level = form.two_levels_offered ? 1 : 0;
    // Also rejects an index of -1, which scripted fields may set.
    if (permutations && form.RadioGroup1 >= 0 && form.RadioGroup1 <= max_level &&
        (form.RadioGroup2 == 0 || form.RadioGroup2 == 1))
      break;
    ErrorMessage(ui, "Invalid input. Please repeat.");
    // The same rejected input twice: nobody is changing it (a script without a further answer).
    const std::tuple<int, int, std::string> now{form.RadioGroup1, form.RadioGroup2, form.Edit1};
    // Under ScriptedUi, a form with no further fields comes back unchanged, so bad input gives two
    // Error boxes and then stops instead of looping.
    if (rejected == now) return;
    rejected = now;
  }
  const bool two_levels = form.RadioGroup1 == 1;
  const bool complete_loci = form.RadioGroup2 == 1;
  // Saved before the checks below, so the choices persist even if the analysis is then refused.
  s.AmovaLevels = two_levels ? 2 : 1;
  s.AmovaMissingData = complete_loci ? 1 : 0;
  s.AmovaPermutations = *permutations;

  const AmovaHierarchy h =
      two_levels ? BuildAmovaHierarchy(scope.groups, base, p.data.IndivLabels, true) : one_level;
  if (!h.error.empty()) {
    ErrorMessage(ui, h.error);
    return;
  }
  // Checked only after the form, so the dialog appears even with no loci.
  if (p.data.LocusCount == 0) {
    ErrorMessage(ui, "No loci: every locus has been removed, so AMOVA has no data.");
    return;
  }
  // The distances of every pair, as doubles.
  if (const auto refusal =
          MemoryRefusal("AMOVA of " + std::to_string(p.data.IndivCount) + " individuals",
                        TriangleBytes(p.data.IndivCount, sizeof(double)))) {
    ErrorMessage(ui, *refusal);
    return;
  }
  const AmovaDistanceResult dist = AmovaDistanceMatrix(
      ViewOf(p.data), complete_loci ? AmovaMissing::CompleteLoci : AmovaMissing::Pairwise);
  if (!dist.distances) {
    ErrorMessage(ui, DistanceProblemText(dist.problem, p.data.IndivLabels));
    return;
  }
  StatusMessage(p, ui,
                std::string("Calculating AMOVA (") + (two_levels ? "two levels" : "one level") +
                    ") with " + IntToText(s.AmovaPermutations) + " permutations");
  AmovaOptions options;
  options.permutations = s.AmovaPermutations;
  // Each run draws a new seed from the program's generator, and WriteBlock prints it with the
  // results.
  options.seed = p.rng.Next();
  const AmovaResult r =
      RunAmova(*dist.distances, h.design, options,
               [&ui](uint64_t done, uint64_t total) { return ui.Progress(done, total); });
  if (r.cancelled) {
    // One permutation series per Phi value: two levels with 999 permutations gives 3 × 999 = 2997.
    const uint64_t total = static_cast<uint64_t>(r.table.phi.size()) * options.permutations;
    StatusMessage(p, ui,
                  "AMOVA cancelled after " + std::to_string(r.done) + " of " +
                      std::to_string(total) + " permutations. Nothing written.");
    return;
  }
  // The answer decides whether AnalysisFile rewrites the file or appends to it.
  const bool rewrite = ConfirmAppend(ui, s.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  WriteBlock(out, p, h, dist, complete_loci, r, options.permutations, options.seed, base);
  out.Close();
  StatusMessage(p, ui, "AMOVA written to analysis output file");
}

}  // namespace

// The key is the menu path, with "&" marking each access letter.
void RegisterAmovaCommands(Registry& r) { r["&Analysis > A&MOVA..."] = AMOVA1Click; }

}  // namespace velk
