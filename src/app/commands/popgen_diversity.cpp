// "&Analysis" > "Po&pulation Genetics" > "&Gene Diversity and Fst..." and "Private and Common
// &Bands...": per-population figures of dominant markers appended to the analysis output file
// and, on request, saved as a tab-separated table.
#include "app/forms/popgen_diversity.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "app/field_text.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "core/matrix_view.h"
#include "stats/amova_design.h"
#include "stats/popgen/bands.h"
#include "stats/popgen/diversity.h"
#include "util/format.h"
#include "util/memory_need.h"

namespace velk {

namespace {

// Fis: a decimal number from 0 to 1.
std::optional<long double> ParseFis(const std::string& text) {
  // Only digits and dots are accepted after trimming, so signs, exponents and inner spaces fail at
  // once. strtold must then consume the whole text, which rejects "1.2.3" and a lone ".". The
  // range test rejects values above 1: "0.25" and ".5" pass, while "1.5" and "-0.1" fail.
  const std::string s = TrimSpaces(text);
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const long double v = std::strtold(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !(v >= 0 && v <= 1)) return std::nullopt;
  return v;
}

// The groups the analysis reads and the group whose sub-groups are the populations, as for
// AMOVA: a selected group with sub-groups is analysed alone; a selected group without them
// narrows the populations below AllData to its individuals.
struct Scope {
  // The group whose sub-groups are the populations.
  std::string base;
  // The group list the analysis reads, possibly without the selected group.
  TDynFilterArray groups;
};

Scope ScopeOf(const Program& p) {
  // No selection, or an index outside the list, means every group under AllData. A selected group
  // with populations below it becomes the base and the list stays whole. Otherwise the selected
  // group is erased from the copy and the base is AllData, so the group itself is not taken as a
  // population.
  const int g = p.data.CurrentGroup;
  if (g <= 0 || static_cast<size_t>(g) >= p.GroupList.size()) return {"AllData", p.GroupList};
  const std::string& name = p.GroupList[g].Name;
  if (!AmovaPopulationGroups(p.GroupList, name).empty()) return {name, p.GroupList};
  Scope scope{"AllData", p.GroupList};
  scope.groups.erase(scope.groups.begin() + g);
  return scope;
}

// The populations of the chosen level: with two levels, the sub-groups.
struct Populations {
  // Population number of each individual, indexed like the label list, from 0 to count - 1.
  std::vector<uint32_t> pop;
  // Number of populations holding at least one current individual.
  uint32_t count = 0;
  // Full group names, indexed by population number.
  std::vector<std::string> names;
  // Non-empty when the populations cannot be formed; count is then 0 and pop is empty.
  std::string error;
};

// Names in a message: the first ten, then how many more.
std::string NameList(const std::vector<std::string>& names) {
  // With 13 names the text is the first ten, then " and 3 more".
  constexpr size_t kShown = 10;
  std::string s;
  for (size_t k = 0; k < names.size() && k < kShown; ++k) s += (k ? ", " : "") + names[k];
  if (names.size() > kShown)
    s += " and " + IntToText(static_cast<uint32_t>(names.size() - kShown)) + " more";
  return s;
}

// Every current individual in exactly one group of the level; groups without a current
// individual (a selection narrows them) are no population.
Populations PopulationsOf(const Scope& scope, const LabelList& labels, bool second_level) {
  Populations r;
  const std::string level = (second_level ? "two levels" : "one level") + std::string(" below ");
  // Indices into scope.groups of the groups at the chosen level below scope.base.
  const std::vector<size_t> groups = second_level ? AmovaSubGroups(scope.groups, scope.base)
                                                  : AmovaPopulationGroups(scope.groups, scope.base);
  if (groups.empty()) {
    r.error = "The populations are the groups " + level + scope.base + " (such as " + scope.base +
              "/Pop1), and there are none. Make them in the Group Manager or read "
              "them from the data file's [Groups] block.";
    return r;
  }
  // Labels may repeat, so each label maps to every individual carrying it, and a group member
  // names all of them. Members that match no current label are skipped.
  std::map<std::string, std::vector<uint32_t>> by_name;
  for (uint32_t i = 0; i < labels.size(); ++i) by_name[labels[i]].push_back(i);
  // of[i] lists the positions k (in `groups`) of the groups containing individual i. Since k only
  // rises, a repeat can only follow itself, so the back() test keeps a group that lists a name
  // twice from counting as two memberships.
  std::vector<std::vector<uint32_t>> of(labels.size());
  for (uint32_t k = 0; k < groups.size(); ++k)
    for (const auto& member : scope.groups[groups[k]].Members) {
      const auto it = by_name.find(member);
      if (it == by_name.end()) continue;
      for (uint32_t i : it->second)
        if (of[i].empty() || of[i].back() != k) of[i].push_back(k);
    }
  std::vector<std::string> none, several;
  for (uint32_t i = 0; i < labels.size(); ++i) {
    if (of[i].empty()) none.push_back(labels[i]);
    if (of[i].size() > 1) several.push_back(labels[i]);
  }
  // When some individuals are in no group, only they are named, even if others are in several
  // groups. The several-groups list is reported only when nobody is missing.
  if (!none.empty() || !several.empty()) {
    r.error = "These individuals belong to " +
              std::string(none.empty() ? "more than one group " : "no group ") + level +
              scope.base + ": " + NameList(none.empty() ? several : none) +
              ". Every individual must be in one population.";
    return r;
  }
  // Groups are numbered in list order, skipping those no individual is in; UINT32_MAX marks the
  // skipped ones. Example: individuals only in groups k = 0 and k = 2 give them numbers 0 and 1, a
  // count of 2, and those two groups' names. Every of[i] has exactly one entry by now, so g[0] is
  // its group.
  std::vector<uint32_t> number(groups.size(), UINT32_MAX);
  for (const auto& g : of) number[g[0]] = 0;
  for (size_t k = 0; k < groups.size(); ++k)
    if (number[k] == 0) {
      number[k] = r.count++;
      r.names.push_back(scope.groups[groups[k]].Name);
    }
  // pop follows label order.
  for (const auto& g : of) r.pop.push_back(number[g[0]]);
  return r;
}

// Same wording as the level in PopulationsOf: "groups one level below AllData".
std::string LevelText(const std::string& base, bool second_level) {
  return std::string("groups ") + (second_level ? "two levels" : "one level") + " below " + base;
}

size_t NameWidth(const std::vector<std::string>& names) {
  // The width is at least 10, the length of the header "Population", plus 2 of spacing. Names Pop1
  // and an 18-character name give 20.
  size_t w = 10;
  for (const std::string& n : names) w = std::max(w, n.size());
  return w + 2;
}

// A number for a tab-separated file: no padding, 9 decimals.
std::string TsvNumber(long double x) { return RealToTextWD(x, 0, 9); }

// Save-dialog title shared by both commands.
const char* const kTsvTitle = "Save the table as a tab-separated file";

// The estimator's text in the output. A value outside the three enumerators gives an empty string.
const char* EstimatorText(AlleleEstimator e) {
  switch (e) {
    case AlleleEstimator::SquareRoot:
      return "square root of the band-absent frequency";
    case AlleleEstimator::LynchMilligan:
      return "Lynch & Milligan (1994), corrected square root";
    case AlleleEstimator::Bayesian:
      return "Bayesian, Zhivotovsky (1999), uniform prior";
  }
  return "";
}

// Columns 1 to pops - 1 and rows 2 to pops, 13 wide with 9 decimals, followed by a blank line. tri
// is read through PairIndex(j, k) with j > k. With one population only the header line is written.
void WriteMatrix(OutputFile& out, const std::string& title, const std::vector<long double>& tri,
                 uint32_t pops) {
  out.Line(title);
  std::string head = "    ";
  for (uint32_t k = 1; k < pops; ++k) head += PadLeft(IntToText(k), 13);
  out.Line(head);
  for (uint32_t j = 1; j < pops; ++j) {
    std::string line = PadLeft(IntToText(j + 1), 4);
    for (uint32_t k = 0; k < j; ++k) line += RealToTextWD(tri[PairIndex(j, k)], 13, 9);
    out.Line(line);
  }
  out.Line();
}

void WriteDiversityBlock(OutputFile& out, const Program& p, const Populations& pops,
                         const std::string& level, const DiversityOptions& o,
                         const DiversityResult& r) {
  const uint32_t n = pops.count;
  out.Line("Gene diversity and Fst of dominant markers (Lynch & Milligan 1994)");
  out.Line("Individuals: " + IntToText(static_cast<uint32_t>(pops.pop.size())) + "  Loci: " +
           IntToText(p.data.LocusCount) + "  Populations (" + level + "): " + IntToText(n));
  out.Line(std::string("Allele frequencies: ") + EstimatorText(o.estimator) +
           "   Fis = " + RealToTextWD(o.fis, 0, 3));
  std::string used = "Loci used: " + IntToText(r.loci_used) + " of " + IntToText(r.loci);
  // The unscored and Lynch & Milligan rule counts are appended only when non-zero.
  if (r.loci_unscored) used += "; " + IntToText(r.loci_unscored) + " not scored in some population";
  if (r.loci_rule)
    used += "; " + IntToText(r.loci_rule) +
            " with fewer than 3 band-absent individuals in some population (Lynch & Milligan)";
  out.Line(used);
  out.Line("Polymorphic: both alleles at frequency >= 0.05.  Hj = 2pq, uHj = 2pq + 2 Var(q),");
  out.Line("means over loci with standard errors over loci.");
  out.Line();
  const size_t w = NameWidth(pops.names);
  out.Line("  # " + PadRight("Population", w) + PadLeft("n", 6) + PadLeft("Poly", 8) +
           PadLeft("% Poly", 8) + PadLeft("Band freq", 12) + PadLeft("Hj", 12) +
           PadLeft("S.E.", 12) + PadLeft("uHj", 12) + PadLeft("S.E.", 12));
  for (uint32_t j = 0; j < n; ++j) {
    const PopulationDiversity& d = r.pops[j];
    out.Line(PadLeft(IntToText(j + 1), 3) + " " + PadRight(pops.names[j], w) +
             PadLeft(IntToText(d.n), 6) + PadLeft(IntToText(d.polymorphic), 8) +
             RealToTextWD(d.percent_polymorphic, 8, 2) + RealToTextWD(d.band_frequency, 12, 6) +
             RealToTextWD(d.hj, 12, 6) + RealToTextWD(d.hj_se, 12, 6) + RealToTextWD(d.uhj, 12, 6) +
             RealToTextWD(d.uhj_se, 12, 6));
  }
  out.Line();
  out.Line("Shannon information index per locus, I = -(p ln p + q ln q) from the allele");
  out.Line("frequencies (0 to ln 2; not the Shannon's index of band phenotypes):");
  out.Line("  # " + PadRight("Population", w) + PadLeft("I", 12) + PadLeft("S.E.", 12));
  for (uint32_t j = 0; j < n; ++j)
    out.Line(PadLeft(IntToText(j + 1), 3) + " " + PadRight(pops.names[j], w) +
             RealToTextWD(r.pops[j].shannon, 12, 6) + RealToTextWD(r.pops[j].shannon_se, 12, 6));
  out.Line();
  out.Line("Over populations (Lynch & Milligan 1994, as computed by Vekemans et al. 2002):");
  // Standard errors exist only with bootstraps, so the stat lambda drops the S.E. part when there
  // were none.
  const bool se = o.bootstraps > 0;
  auto stat = [&](const std::string& name, long double x, long double s) {
    std::string line = PadRight(name, 6) + " = " + RealToText(x);
    if (se) line += "   S.E. = " + RealToText(s);
    out.Line(line);
  };
  stat("Ht", r.ht, r.ht_se);
  stat("Hw", r.hw, r.hw_se);
  stat("Hb", r.hb, r.hb_se);
  stat("Fst", r.fst, r.fst_se);
  out.Line("Fst = Hb / Ht, Hb = Ht - Hw");
  if (se) out.Line("S.E. from " + IntToText(o.bootstraps) + " bootstrap replicates over loci");
  if (o.permutations > 0)
    out.Line("Fst permutation test: p = " + RealToText(r.fst_p) + "   (" +
             IntToText(o.permutations) + " permutations of individuals among populations)");
  else
    out.Line("No permutation test (0 permutations)");
  // The seed is printed only when bootstraps or permutations ran, the same condition under which
  // GeneDiversity1Click draws it.
  if (se || o.permutations > 0) out.Line("Seed: " + std::to_string(o.seed));
  out.Line();
  out.Line("Populations are numbered as in the table above.");
  WriteMatrix(out, "Nei's (1972) genetic identity", r.nei_identity, n);
  WriteMatrix(out, "Nei's (1972) genetic distance", r.nei_distance, n);
  WriteMatrix(out, "Nei's (1978) unbiased genetic distance", r.nei_unbiased, n);
  // r.used holds 1-based locus numbers, hence the - 1 into LocusLabels. band_freq and null_freq
  // are locus-major, with n entries per used locus: with 4 populations, the second population at
  // the third used locus is at 2 * 4 + 1 = 9.
  if (o.per_locus) {
    out.Line("Band frequency and null-allele frequency q per locus and population:");
    std::string head = PadRight("Locus", 22);
    for (uint32_t j = 0; j < n; ++j)
      head += PadLeft("band " + IntToText(j + 1), 10) + PadLeft("q " + IntToText(j + 1), 10);
    out.Line(head);
    for (size_t k = 0; k < r.used.size(); ++k) {
      std::string line = PadRight(p.data.LocusLabels[r.used[k] - 1], 22);
      for (uint32_t j = 0; j < n; ++j)
        line += RealToTextWD(r.band_freq[k * n + j], 10, 6) +
                RealToTextWD(r.null_freq[k * n + j], 10, 6);
      out.Line(line);
    }
    out.Line();
  }
}

void WriteDiversityTsv(const std::string& path, const Populations& pops, const DiversityResult& r) {
  ReplacingFile f(path);
  // One row per population. Loci repeats r.loci_used on every row, and the rows carry full group
  // names.
  f.Line(
      "Population\tn\tLoci\tPolymorphic\tPercentPolymorphic\tBandFrequency\tHj\tSE_Hj\tuHj\tSE_"
      "uHj\tI\tSE_I");
  for (uint32_t j = 0; j < pops.count; ++j) {
    const PopulationDiversity& d = r.pops[j];
    f.Line(pops.names[j] + "\t" + IntToText(d.n) + "\t" + IntToText(r.loci_used) + "\t" +
           IntToText(d.polymorphic) + "\t" + TsvNumber(d.percent_polymorphic) + "\t" +
           TsvNumber(d.band_frequency) + "\t" + TsvNumber(d.hj) + "\t" + TsvNumber(d.hj_se) + "\t" +
           TsvNumber(d.uhj) + "\t" + TsvNumber(d.uhj_se) + "\t" + TsvNumber(d.shannon) + "\t" +
           TsvNumber(d.shannon_se));
  }
  f.Commit();
}

// "&Gene Diversity and Fst...".
void GeneDiversity1Click(Program& p, Ui& ui) {
  // The first-level populations are checked before the form, so the dialog never opens when none
  // exist. The same result is reused unchanged when the first level is chosen.
  const Scope scope = ScopeOf(p);
  const Populations first = PopulationsOf(scope, p.data.IndivLabels, false);
  if (!first.error.empty()) {
    ErrorMessage(ui, first.error);
    return;
  }
  TGeneDiversityDlg form;
  form.base = scope.base;
  // The second-level choice is offered only when the scope has sub-groups, and max_level below
  // rejects it otherwise.
  form.two_levels_offered = !AmovaSubGroups(scope.groups, scope.base).empty();
  std::optional<uint32_t> bootstraps, permutations;
  std::optional<long double> fis;
  std::optional<std::tuple<int, int, std::string, std::string, std::string>> rejected;
  for (;;) {
    if (!ui.ShowForm(form)) return;
    fis = ParseFis(form.Edit1);
    bootstraps = ParseCount(form.Edit2);
    permutations = ParseCount(form.Edit3);
    const int max_level = form.two_levels_offered ? 1 : 0;
    const bool valid = fis && bootstraps && permutations && form.RadioGroup1 >= 0 &&
                       form.RadioGroup1 <= max_level && form.RadioGroup2 >= 0 &&
                       form.RadioGroup2 <= 2;
    // The Bayesian estimate (RadioGroup2 == 2) is allowed only with Fis 0. An otherwise valid form
    // gets its own message for that case.
    if (valid && !(form.RadioGroup2 == 2 && *fis != 0)) break;
    ErrorMessage(ui, valid ? "The Bayesian estimate assumes Hardy-Weinberg proportions: set Fis "
                             "to 0 or choose another estimate."
                           : "Invalid input. Please repeat.");
    // The same rejected input twice: nobody is changing it (a script without a further answer).
    const auto now =
        std::make_tuple(form.RadioGroup1, form.RadioGroup2, form.Edit1, form.Edit2, form.Edit3);
    if (rejected == now) return;
    rejected = now;
  }
  const bool second_level = form.RadioGroup1 == 1;
  // The second level is built only after the form, because the choice is made there.
  const Populations pops = second_level ? PopulationsOf(scope, p.data.IndivLabels, true) : first;
  if (!pops.error.empty()) {
    ErrorMessage(ui, pops.error);
    return;
  }
  if (p.data.LocusCount == 0) {
    ErrorMessage(ui, "No loci: every locus has been removed, so gene diversity has no data.");
    return;
  }
  if (const std::string problem = DiversityDesignProblem(pops.pop, pops.count, pops.names);
      !problem.empty()) {
    ErrorMessage(ui, problem);
    return;
  }
  if (form.CheckBox1) {
    // Band and allele frequency of every locus and population, kept for the listing.
    const long double bytes =
        static_cast<long double>(p.data.LocusCount) * pops.count * 4 * sizeof(long double);
    // Four long doubles are kept per locus and population. For example, 1000 loci and 10
    // populations, with a 16-byte long double, need 640,000 bytes.
    if (const auto refusal = MemoryRefusal("Listing the frequencies per locus", bytes)) {
      ErrorMessage(ui, *refusal);
      return;
    }
  }
  std::optional<std::string> tsv;
  // The file is chosen before the calculation, so cancelling that dialog ends the command with
  // nothing computed or written.
  if (form.CheckBox2) {
    tsv = AskTsvFile(ui, kTsvTitle, "gene_diversity.tsv");
    if (!tsv) return;
  }
  DiversityOptions o;
  // RadioGroup2 is cast straight to AlleleEstimator, so the order of the buttons must follow the
  // enumerators' values.
  o.estimator = static_cast<AlleleEstimator>(form.RadioGroup2);
  o.fis = *fis;
  o.bootstraps = *bootstraps;
  o.permutations = *permutations;
  o.per_locus = form.CheckBox1;
  // The generator advances only when something random runs; otherwise o.seed keeps its default.
  if (o.bootstraps > 0 || o.permutations > 0) o.seed = p.rng.Next();
  StatusMessage(p, ui,
                "Calculating gene diversity with " + IntToText(o.bootstraps) + " bootstraps and " +
                    IntToText(o.permutations) + " permutations");
  const DiversityResult r =
      RunGeneDiversity(ViewOf(p.data), pops.pop, pops.count, o,
                       [&ui](uint64_t done, uint64_t total) { return ui.Progress(done, total); });
  if (!r.error.empty()) {
    ErrorMessage(ui, r.error);
    return;
  }
  if (r.cancelled) {
    StatusMessage(p, ui,
                  "Gene diversity cancelled after " + std::to_string(r.done) + " of " +
                      std::to_string(static_cast<uint64_t>(o.bootstraps) + o.permutations) +
                      " replicates. Nothing written.");
    return;
  }
  // The analysis block is written and closed before the tab-separated file.
  const bool rewrite = ConfirmAppend(ui, p.settings.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  WriteDiversityBlock(out, p, pops, LevelText(scope.base, second_level), o, r);
  out.Close();
  if (tsv) WriteDiversityTsv(*tsv, pops, r);
  StatusMessage(p, ui, "Gene diversity and Fst written to analysis output file");
}

void WriteBandsBlock(OutputFile& out, const Program& p, const Populations& pops,
                     const std::string& level, const BandPatterns& r) {
  out.Line("Private and common bands");
  out.Line("Individuals: " + IntToText(static_cast<uint32_t>(pops.pop.size())) +
           "  Loci: " + IntToText(p.data.LocusCount) + "  Populations (" + level +
           "): " + IntToText(pops.count));
  out.Line("Bands: loci where some individual of the population shows the band.  Private: in no");
  out.Line("other population.  >= 5 %: band frequency at least 0.05.  Common <= 25 % (50 %):");
  out.Line(
      "band frequency >= 0.05 and the band present in at most 25 % (50 %) of the populations.");
  out.Line("uHe = 2N / (2N - 1) * 2pq with q = sqrt(band-absent frequency), mean over loci.");
  out.Line();
  const size_t w = NameWidth(pops.names);
  out.Line(PadRight("Population", w) + PadLeft("n", 6) + PadLeft("Bands", 8) +
           PadLeft(">= 5 %", 8) + PadLeft("Private", 9) + PadLeft("<= 25 %", 9) +
           PadLeft("<= 50 %", 9) + PadLeft("uHe", 12) + PadLeft("S.E.", 12));
  for (uint32_t j = 0; j < pops.count; ++j) {
    const BandPatternRow& x = r.pops[j];
    out.Line(PadRight(pops.names[j], w) + PadLeft(IntToText(x.n), 6) +
             PadLeft(IntToText(x.bands), 8) + PadLeft(IntToText(x.frequent), 8) +
             PadLeft(IntToText(x.private_bands), 9) + PadLeft(IntToText(x.common25), 9) +
             PadLeft(IntToText(x.common50), 9) + RealToTextWD(x.uhe, 12, 6) +
             RealToTextWD(x.uhe_se, 12, 6));
  }
  out.Line();
  out.Line("Private bands:");
  for (uint32_t j = 0; j < pops.count; ++j) {
    const BandPatternRow& x = r.pops[j];
    // A population without private loci gets "none" instead of a count.
    if (x.private_loci.empty()) {
      out.Line("  " + pops.names[j] + ": none");
      continue;
    }
    out.Line("  " + pops.names[j] + ": " + IntToText(x.private_bands));
    std::string line = "   ";
    // Locus numbers in private_loci are 1-based. Names are packed onto lines of at most 80
    // characters, each line starting with three spaces and each name preceded by one. A line is
    // written out before the next name would pass 80.
    for (uint32_t l : x.private_loci) {
      const std::string& name = p.data.LocusLabels[l - 1];
      if (line.size() + name.size() + 1 > 80) {
        out.Line(line);
        line = "   ";
      }
      line += " " + name;
    }
    out.Line(line);
  }
  out.Line();
}

void WriteBandsTsv(const std::string& path, const Populations& pops, const BandPatterns& r) {
  ReplacingFile f(path);
  // The columns follow the analysis table in the same order; BandsFreq5 is the >= 5 % count.
  f.Line("Population\tn\tBands\tBandsFreq5\tPrivate\tCommon25\tCommon50\tuHe\tSE_uHe");
  for (uint32_t j = 0; j < pops.count; ++j) {
    const BandPatternRow& x = r.pops[j];
    f.Line(pops.names[j] + "\t" + IntToText(x.n) + "\t" + IntToText(x.bands) + "\t" +
           IntToText(x.frequent) + "\t" + IntToText(x.private_bands) + "\t" +
           IntToText(x.common25) + "\t" + IntToText(x.common50) + "\t" + TsvNumber(x.uhe) + "\t" +
           TsvNumber(x.uhe_se));
  }
  f.Commit();
}

// "Private and Common &Bands...".
void PrivateBands1Click(Program& p, Ui& ui) {
  const Scope scope = ScopeOf(p);
  const Populations first = PopulationsOf(scope, p.data.IndivLabels, false);
  if (!first.error.empty()) {
    ErrorMessage(ui, first.error);
    return;
  }
  TPrivateBandsDlg form;
  form.base = scope.base;
  form.two_levels_offered = !AmovaSubGroups(scope.groups, scope.base).empty();
  // Only the level choice is checked, so only the last rejected value is remembered. The same
  // value rejected twice in a row ends the command.
  std::optional<int> rejected;
  for (;;) {
    if (!ui.ShowForm(form)) return;
    if (form.RadioGroup1 >= 0 && form.RadioGroup1 <= (form.two_levels_offered ? 1 : 0)) break;
    ErrorMessage(ui, "Invalid input. Please repeat.");
    if (rejected == form.RadioGroup1) return;
    rejected = form.RadioGroup1;
  }
  const bool second_level = form.RadioGroup1 == 1;
  const Populations pops = second_level ? PopulationsOf(scope, p.data.IndivLabels, true) : first;
  if (!pops.error.empty()) {
    ErrorMessage(ui, pops.error);
    return;
  }
  // BandPatternsDesignProblem judges only the number of populations.
  if (const std::string problem = BandPatternsDesignProblem(pops.count); !problem.empty()) {
    ErrorMessage(ui, problem);
    return;
  }
  // This runs without a progress callback, so it offers no cancel. A non-empty r.error ends the
  // command before any file is chosen.
  const BandPatterns r = ComputeBandPatterns(ViewOf(p.data), pops.pop, pops.count);
  if (!r.error.empty()) {
    ErrorMessage(ui, r.error);
    return;
  }
  // The file is asked for after the calculation, but still before anything is written.
  std::optional<std::string> tsv;
  if (form.CheckBox1) {
    tsv = AskTsvFile(ui, kTsvTitle, "bands.tsv");
    if (!tsv) return;
  }
  const bool rewrite = ConfirmAppend(ui, p.settings.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  WriteBandsBlock(out, p, pops, LevelText(scope.base, second_level), r);
  out.Close();
  if (tsv) WriteBandsTsv(*tsv, pops, r);
  StatusMessage(p, ui, "Private and common bands written to analysis output file");
}

}  // namespace

void RegisterGeneDiversityCommands(Registry& r) {
  // Each menu path maps to its handler in this file.
  r["&Analysis > Po&pulation Genetics > &Gene Diversity and Fst..."] = GeneDiversity1Click;
  r["&Analysis > Po&pulation Genetics > Private and Common &Bands..."] = PrivateBands1Click;
}

}  // namespace velk
