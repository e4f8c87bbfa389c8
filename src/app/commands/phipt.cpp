// "&Analysis" > "Po&pulation Genetics" > "&Pairwise PhiPT...": PhiPT between every pair of
// populations with permutation tests, appended to the analysis output file as two lower-triangle
// matrices and, on request, written as a tab-separated file.
#include "app/commands/phipt.h"

#include <cmath>
#include <cstdio>
#include <tuple>

#include "app/field_text.h"
#include "app/forms/phipt.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "core/matrix_view.h"
#include "stats/popgen/phipt.h"
#include "util/format.h"
#include "util/memory_need.h"

namespace velk {

namespace {

// The groups the analysis reads: a selected group without sub-groups narrows the populations
// below AllData to its individuals and is no population itself (as in AMOVA).
TDynFilterArray ScopeGroups(const Program& p, const std::string& base) {
  // Works on a copy of the group list, so the erase never changes p.GroupList. It happens only
  // when PopulationBase fell back to AllData for a real selection (g above 0 and inside the list).
  // With no selection, or with a selected group that has populations below it, the list comes back
  // whole.
  TDynFilterArray groups = p.GroupList;
  const int g = p.data.CurrentGroup;
  if (base == "AllData" && g > 0 && static_cast<size_t>(g) < groups.size())
    groups.erase(groups.begin() + g);
  return groups;
}

// Puts the analysis name into a hierarchy error worded for AMOVA. The longer phrase is tried
// first, so "The two-level AMOVA needs..." becomes "Pairwise PhiPT needs..." rather than "The
// two-level Pairwise PhiPT needs...". After each replacement the search resumes just past the
// inserted text, so an "AMOVA" inside `what` is not replaced again.
std::string Retitled(std::string text, const std::string& what) {
  for (const std::string from : {"The two-level AMOVA", "AMOVA"}) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
      text.replace(at, from.size(), what);
      at += what.size() - 1;
    }
  }
  return text;
}

// A lower-triangle matrix over the populations, numbered rows and columns.
void WriteTriangle(OutputFile& out, const PopulationPairs& pp, const std::vector<long double>& v) {
  // Rows run from population 2 to the last and columns from 1 to the next-to-last, so only pairs
  // with a > b appear and the diagonal is left out. With 3 populations the rows are 2: (2,1) and
  // 3: (3,1) (3,2). The 26-character blank prefix matches the row label: a 4-wide number, a space
  // and a 21-wide short name.
  const uint32_t pops = pp.h.design.pops;
  std::string header = PadRight("", 26);
  for (uint32_t b = 0; b + 1 < pops; ++b) header += PadLeft(IntToText(b + 1), 12);
  out.Line(header);
  for (uint32_t a = 1; a < pops; ++a) {
    std::string line =
        PadLeft(IntToText(a + 1), 4) + " " + PadRight(ShortGroupName(pp.h.pop_names[a]), 21);
    for (uint32_t b = 0; b < a; ++b)
      line += RealToTextWD(v[PairwisePhiptResult::PairIndex(a, b)], 12, 6);
    out.Line(line);
  }
}

void WriteBlock(OutputFile& out, const Program& p, const PopulationPairs& pp, bool complete_loci,
                const PairwisePhiptResult& r, uint32_t permutations, uint64_t seed) {
  const AmovaDesign& d = pp.h.design;
  out.Line("Pairwise PhiPT: one-level AMOVA of each pair of populations (Excoffier et al., 1992)");
  out.Line("Individuals: " + IntToText(static_cast<uint32_t>(d.pop.size())) +
           "  Loci: " + IntToText(p.data.LocusCount));
  out.Line("Distance: number of loci at which two individuals differ (squared Euclidean)");
  // The wording follows the missing-data choice; loci_used comes from the distance calculation in
  // PopulationsForPairs.
  if (complete_loci)
    out.Line("Missing data: only the " + IntToText(pp.loci_used) +
             " loci without missing data are used");
  else
    out.Line("Missing data: differences over the loci both individuals scored, scaled to " +
             IntToText(pp.loci_used) + " loci");
  out.Line();
  // Individuals per population, counted from the population index each individual carries in
  // d.pop.
  std::vector<uint32_t> size(d.pops, 0);
  for (uint32_t q : d.pop) ++size[q];
  out.Line("Populations (groups one level below " + pp.base + "): " + IntToText(d.pops));
  for (uint32_t q = 0; q < d.pops; ++q)
    out.Line(PadLeft(IntToText(q + 1), 4) + " " + pp.h.pop_names[q] + ": " + IntToText(size[q]) +
             " individuals");
  out.Line();
  out.Line("PhiPT");
  WriteTriangle(out, pp, r.phi);
  out.Line();
  // With no permutations the p-value triangle and the seed line are both left out.
  if (permutations == 0) {
    out.Line("No permutation test (0 permutations)");
  } else {
    out.Line("p-values (individuals permuted between the two populations of each pair)");
    WriteTriangle(out, pp, r.p);
    out.Line();
    out.Line("Permutations: " + IntToText(permutations) +
             " per pair   Seed: " + std::to_string(seed));
  }
  out.Line();
}

// "&Pairwise PhiPT...".
void PairwisePhipt1Click(Program& p, Ui& ui) {
  Settings& s = p.settings;
  const std::string base = PopulationBase(p);
  const std::string what = "Pairwise PhiPT";
  // Refuse before asking anything when the populations are not usable.
  {
    // This hierarchy only decides whether to go on and is dropped at the end of the block.
    // PopulationsForPairs builds it again after the form, together with the distances.
    const AmovaHierarchy h =
        BuildAmovaHierarchy(ScopeGroups(p, base), base, p.data.IndivLabels, false);
    if (!h.error.empty()) {
      ErrorMessage(ui, Retitled(h.error, what));
      return;
    }
  }
  TPairwisePhiptDlg form;
  form.base = base;
  form.RadioGroup1 = s.PhiptMissingData == 1 ? 1 : 0;
  form.Edit1 = IntToText(s.PhiptPermutations);
  form.CheckBox1 = s.PhiptTsv;
  std::optional<uint32_t> permutations;
  std::optional<std::tuple<int, std::string>> rejected;
  for (;;) {
    // Closing the form without OK returns here, before any setting is stored.
    if (!ui.ShowForm(form)) return;
    permutations = ParseCount(form.Edit1);
    // The permutation count must parse, and the missing-data choice must be 0 (pairwise) or 1
    // (complete loci), before the loop ends and the settings are written.
    if (permutations && (form.RadioGroup1 == 0 || form.RadioGroup1 == 1)) break;
    ErrorMessage(ui, "Invalid input. Please repeat.");
    // The same rejected input twice: nobody is changing it (a script without a further answer).
    const std::tuple<int, std::string> now{form.RadioGroup1, form.Edit1};
    if (rejected == now) return;
    rejected = now;
  }
  const bool complete_loci = form.RadioGroup1 == 1;
  s.PhiptMissingData = complete_loci ? 1 : 0;
  s.PhiptPermutations = *permutations;
  s.PhiptTsv = form.CheckBox1;

  const std::optional<PopulationPairs> pp = PopulationsForPairs(p, ui, complete_loci, what);
  if (!pp) return;
  StatusMessage(p, ui,
                "Calculating pairwise PhiPT of " + IntToText(pp->h.design.pops) +
                    " populations with " + IntToText(s.PhiptPermutations) +
                    " permutations per pair");
  PairwisePhiptOptions options;
  options.permutations = s.PhiptPermutations;
  // The seed is drawn from the program's generator on every run, whatever the permutation count,
  // and the block prints it next to the p-values.
  options.seed = p.rng.Next();
  const PairwisePhiptResult r =
      RunPairwisePhipt(pp->d, pp->h.design, options,
                       [&ui](uint64_t done, uint64_t total) { return ui.Progress(done, total); });
  if (r.cancelled) {
    // r.phi has one entry per pair, so 4 populations and 999 permutations give 6 × 999 = 5994. The
    // cast keeps the product in 64 bits.
    const uint64_t total = static_cast<uint64_t>(r.phi.size()) * options.permutations;
    StatusMessage(p, ui,
                  "Pairwise PhiPT cancelled after " + std::to_string(r.done) + " of " +
                      std::to_string(total) + " permutations. Nothing written.");
    return;
  }
  // The tab-separated file is asked for before anything is written, so a cancel writes nothing.
  std::optional<std::string> tsv;
  if (s.PhiptTsv) {
    tsv = AskTsvFile(ui, "Save pairwise PhiPT as", "phipt.tsv");
    if (!tsv) {
      StatusMessage(p, ui, "Pairwise PhiPT: no file chosen. Nothing written.");
      return;
    }
  }
  // The question about the existing analysis file comes only after the calculation and the file
  // choice. AnalysisFile is opened with that answer.
  const bool rewrite = ConfirmAppend(ui, s.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  WriteBlock(out, p, *pp, complete_loci, r, options.permutations, options.seed);
  out.Close();
  if (tsv) {
    ReplacingFile file(*tsv);
    // The p column exists only when permutations ran, matching the analysis block.
    file.Line(options.permutations > 0 ? "population1\tpopulation2\tPhiPT\tp"
                                       : "population1\tpopulation2\tPhiPT");
    // Rows follow the triangle order: each a from 1, then every b < a. Three populations give
    // (2,1), (3,1), (3,2), written with short names.
    for (uint32_t a = 1; a < pp->h.design.pops; ++a)
      for (uint32_t b = 0; b < a; ++b) {
        const size_t q = PairwisePhiptResult::PairIndex(a, b);
        std::string line = ShortGroupName(pp->h.pop_names[a]) + "\t" +
                           ShortGroupName(pp->h.pop_names[b]) + "\t" + TsvNumber(r.phi[q]);
        if (options.permutations > 0) line += "\t" + TsvNumber(r.p[q]);
        file.Line(line);
      }
    file.Commit();
  }
  StatusMessage(p, ui, "Pairwise PhiPT written to analysis output file");
}

}  // namespace

std::string PopulationBase(const Program& p) {
  const int g = p.data.CurrentGroup;
  // No selection, the entry at index 0, or an index outside the list all mean AllData.
  if (g <= 0 || static_cast<size_t>(g) >= p.GroupList.size()) return "AllData";
  const std::string& name = p.GroupList[g].Name;
  // A selected group becomes the base only when AmovaPopulationGroups finds populations below it.
  // Otherwise it only narrows the populations under AllData (see ScopeGroups). With
  // AllData/Region1/PopA present, selecting AllData/Region1 gives the base AllData/Region1.
  return AmovaPopulationGroups(p.GroupList, name).empty() ? "AllData" : name;
}

std::string ShortGroupName(const std::string& name) {
  // Everything after the last slash. A name without a slash is returned whole, and a name ending
  // in a slash gives an empty string.
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string TsvNumber(long double x) {
  // NaN and the infinities get the spellings R reads as missing and infinite values.
  if (std::isnan(x)) return "NA";
  if (std::isinf(x)) return x > 0 ? "Inf" : "-Inf";
  char buf[64];
  // %.15Lg keeps 15 significant digits and switches to exponent form for small or large values:
  // 0.000012345 becomes 1.2345e-05.
  std::snprintf(buf, sizeof buf, "%.15Lg", x);
  return buf;
}

std::optional<PopulationPairs> PopulationsForPairs(Program& p, Ui& ui, bool complete_loci,
                                                   const std::string& what) {
  PopulationPairs pp;
  pp.base = PopulationBase(p);
  // ScopeGroups gets the same base here as in the early check of PairwisePhipt1Click, so both see
  // the same populations.
  pp.h = BuildAmovaHierarchy(ScopeGroups(p, pp.base), pp.base, p.data.IndivLabels, false);
  if (!pp.h.error.empty()) {
    ErrorMessage(ui, Retitled(pp.h.error, what));
    return std::nullopt;
  }
  // Populations with exactly one individual are collected by name and reported together in one
  // message.
  std::vector<uint32_t> size(pp.h.design.pops, 0);
  for (uint32_t q : pp.h.design.pop) ++size[q];
  std::string ones;
  for (uint32_t q = 0; q < pp.h.design.pops; ++q)
    if (size[q] == 1) ones += (ones.empty() ? "" : ", ") + pp.h.pop_names[q];
  if (!ones.empty()) {
    ErrorMessage(ui, "These populations have only one individual: " + ones + ". " + what +
                         " needs at least two individuals in every population.");
    return std::nullopt;
  }
  // The loci check comes before the memory estimate and the distance calculation.
  if (p.data.LocusCount == 0) {
    ErrorMessage(ui, "No loci: every locus has been removed, so " + what + " has no data.");
    return std::nullopt;
  }
  // The estimate sizes one lower triangle of doubles over IndivCount individuals. It is checked
  // before the distance matrix is built.
  if (const auto refusal =
          MemoryRefusal(what + " of " + std::to_string(p.data.IndivCount) + " individuals",
                        TriangleBytes(p.data.IndivCount, sizeof(double)))) {
    ErrorMessage(ui, *refusal);
    return std::nullopt;
  }
  // CompleteLoci keeps only loci scored in every individual; Pairwise counts differences over the
  // loci each pair scored. Either way, a failure reports its kind and, for a pair, the two
  // individual indices in dist.problem.
  AmovaDistanceResult dist = AmovaDistanceMatrix(
      ViewOf(p.data), complete_loci ? AmovaMissing::CompleteLoci : AmovaMissing::Pairwise);
  if (!dist.distances) {
    const LabelList& labels = p.data.IndivLabels;
    ErrorMessage(ui, dist.problem.kind == AmovaDistanceProblem::Kind::NoCompleteLocus
                         ? "No locus is scored in every individual, so " + what +
                               " over complete loci has no data. Count the differences over the "
                               "loci both individuals scored instead."
                         : "The individuals " + labels[dist.problem.a] + " and " +
                               labels[dist.problem.b] +
                               " have no locus scored in both, so their distance is undefined "
                               "and " +
                               what +
                               " cannot be computed. Remove individuals with much "
                               "missing data first.");
    return std::nullopt;
  }
  // The distances are moved out of the result. loci_used is kept for the missing-data line of the
  // output.
  pp.d = std::move(*dist.distances);
  pp.loci_used = dist.loci_used;
  return pp;
}

void RegisterPhiptCommands(Registry& r) {
  // Each menu path maps to its handler; the Mantel test is registered here beside the pairwise
  // command whose helpers it shares.
  r["&Analysis > Po&pulation Genetics > &Pairwise PhiPT..."] = PairwisePhipt1Click;
  r["&Analysis > Po&pulation Genetics > &Mantel Test..."] = MantelTest1Click;
}

}  // namespace velk
