// "&Analysis" > "Po&pulation Genetics" > "&Mantel Test...": genetic against geographic distances
// over the same individuals or populations, with its permutation test, appended to the analysis
// output file, optionally written as a tab-separated file of the pairs, and shown as a scatter
// plot.
#include "app/forms/mantel.h"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "app/commands/phipt.h"
#include "app/commands/similarity.h"
#include "app/field_text.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "stats/popgen/coordinates.h"
#include "stats/popgen/mantel.h"
#include "stats/popgen/phipt.h"
#include "stats/similarity.h"
#include "util/format.h"
#include "util/memory_need.h"

namespace velk {

namespace {

// Joins the names with ", " between them, so {"A", "B", "C"} gives "A, B, C" and an empty list
// gives an empty string; used for the lists of unmatched names.
std::string Joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// The genetic side: a distance per pair of the names.
struct Genetic {
  // The names matched against the coordinates file, one per row of the triangle: individual
  // labels, or the short group names for populations.
  std::vector<std::string> names;
  // Filled only for populations; it is the second name tried when the short name has no row in the
  // coordinates file.
  std::vector<std::string> full_names;  // populations: the groups' whole names
  // Lower triangle of pair distances, addressed by PairTriangle::Index(i, j) with i > j; the
  // geographic triangle uses the same layout, so entries align index for index.
  PairTriangle d;
  std::string description;
  // Chooses the wording of messages and output, and whether full_names is consulted.
  bool populations = false;
};

// Needs a current similarity matrix. CurrentMatrixFor may still refuse, and then nothing is built.
// The first pair without a finite distance stops the whole command.
std::optional<Genetic> FromSimilarity(Program& p, Ui& ui) {
  if (p.CurrentSimilarity() == nullptr) {
    ErrorMessage(ui,
                 "The Mantel test with 1 - similarity needs a similarity matrix: calculate one "
                 "with Standard, Minimum, Maximum or Average Similarity first.");
    return std::nullopt;
  }
  const SimilarityMatrix* s = CurrentMatrixFor(p, ui);
  if (s == nullptr) return std::nullopt;
  Genetic g;
  g.names = p.data.IndivLabels;
  g.d = PairTriangle(s->n);
  // Nei-Li entries are distances already; the other coefficients give d = 1 - s.
  const bool nei_li = p.sim_coefficient == kNeiLi;
  // Walks the lower triangle row by row: for n = 3 the pairs are (1,0), (2,0), (2,1). The matrix
  // is read 1-based, hence At(i + 1, j + 1).
  for (uint32_t i = 1; i < s->n; ++i)
    for (uint32_t j = 0; j < i; ++j) {
      const long double v = s->At(i + 1, j + 1);
      const long double d = nei_li ? v : 1 - v;
      // Catches NaN and infinite values alike, for example a similarity left undefined between two
      // individuals.
      if (!std::isfinite(d)) {
        ErrorMessage(ui, "The similarity matrix has no defined value for " + g.names[i] + " and " +
                             g.names[j] + ", so the Mantel test cannot use it.");
        return std::nullopt;
      }
      g.d.v[PairTriangle::Index(i, j)] = d;
    }
  g.description = nei_li ? "Nei-Li distance (" + p.MatrixLabel + ") between individuals"
                         : "1 - similarity (" + p.MatrixLabel + ") between individuals";
  return g;
}

// The missing-data setting 1 keeps only loci scored in every individual; any other value compares
// pairs over their scored loci.
std::optional<Genetic> FromPhipt(Program& p, Ui& ui) {
  const bool complete_loci = p.settings.PhiptMissingData == 1;
  const std::optional<PopulationPairs> pp =
      PopulationsForPairs(p, ui, complete_loci, "The Mantel test with pairwise PhiPT");
  if (!pp) return std::nullopt;
  PairwisePhiptOptions options;
  // Only the point estimates of PhiPT are needed here; the permutation test is the Mantel test's
  // own.
  options.permutations = 0;
  const PairwisePhiptResult r = RunPairwisePhipt(pp->d, pp->h.design, options);
  Genetic g;
  g.populations = true;
  g.full_names = pp->h.pop_names;
  // The short names are the ones first matched against the coordinates file.
  for (const std::string& name : pp->h.pop_names) g.names.push_back(ShortGroupName(name));
  g.d = PairTriangle(pp->h.design.pops);
  for (uint32_t a = 1; a < pp->h.design.pops; ++a)
    for (uint32_t b = 0; b < a; ++b) {
      const long double v = r.phi[PairwisePhiptResult::PairIndex(a, b)];
      // Only NaN is refused here; the message gives the case where two populations do not differ
      // at all.
      if (std::isnan(v)) {
        ErrorMessage(ui, "PhiPT between " + g.names[a] + " and " + g.names[b] +
                             " is undefined (their individuals do not differ at all), so the "
                             "Mantel test cannot use it.");
        return std::nullopt;
      }
      g.d.v[PairTriangle::Index(a, b)] = v;
    }
  g.description = "pairwise PhiPT between populations (groups one level below " + pp->base +
                  "; missing data: " +
                  (complete_loci ? "loci without missing data only" : "pairwise over scored loci") +
                  ")";
  return g;
}

// Appends one result block to the analysis output. The pair count is n(n - 1) / 2, computed in 64
// bits: 5 populations give 10 pairs.
void WriteBlock(OutputFile& out, const Genetic& g, const std::string& geo, const std::string& file,
                const MantelResult& r, uint64_t seed) {
  out.Line("Mantel test (Mantel, 1967)");
  out.Line("Genetic distance: " + g.description);
  out.Line("Geographic distance: " + geo);
  out.Line("Coordinates file: " + file);
  const uint32_t n = g.d.n;
  out.Line((g.populations ? "Populations: " : "Individuals: ") + IntToText(n) +
           "  Pairs: " + std::to_string(static_cast<uint64_t>(n) * (n - 1) / 2));
  out.Line();
  out.Line("Pearson r = " + RealToText(r.r));
  // With zero permutations only r is reported; the p values and the seed are left out.
  if (r.permutations == 0) {
    out.Line("No permutation test (0 permutations)");
  } else {
    out.Line("p (one-sided, r at least as large) = " + RealToText(r.p_greater));
    out.Line("p (two-sided, |r| at least as large) = " + RealToText(r.p_two_sided));
    out.Line("Permutations: " + IntToText(r.permutations) + "   Seed: " + std::to_string(seed));
  }
  out.Line();
}

}  // namespace

// "&Mantel Test...".
void MantelTest1Click(Program& p, Ui& ui) {
  Settings& s = p.settings;
  TMantelDlg form;
  form.base = PopulationBase(p);
  form.RadioGroup1 = s.MantelGenetic == 1 ? 1 : 0;
  form.RadioGroup2 = s.MantelGeographic == 1 ? 1 : 0;
  form.CheckBox1 = s.MantelLog;
  form.Edit1 = IntToText(s.MantelPermutations);
  form.CheckBox2 = s.MantelTsv;
  std::optional<uint32_t> permutations;
  std::optional<std::tuple<int, int, std::string>> rejected;
  // Shows the form again until the input is valid. When the same rejected input comes back twice
  // in a row, the command gives up instead of asking forever.
  for (;;) {
    if (!ui.ShowForm(form)) return;
    // An empty result marks a permutation count that could not be read.
    permutations = ParseCount(form.Edit1);
    if (permutations && (form.RadioGroup1 == 0 || form.RadioGroup1 == 1) &&
        (form.RadioGroup2 == 0 || form.RadioGroup2 == 1))
      break;
    ErrorMessage(ui, "Invalid input. Please repeat.");
    const std::tuple<int, int, std::string> now{form.RadioGroup1, form.RadioGroup2, form.Edit1};
    if (rejected == now) return;
    rejected = now;
  }
  // The settings are stored once the input is valid, so they persist even when a later step stops
  // the command.
  s.MantelGenetic = static_cast<uint8_t>(form.RadioGroup1);
  s.MantelGeographic = static_cast<uint8_t>(form.RadioGroup2);
  s.MantelLog = form.CheckBox1;
  s.MantelPermutations = *permutations;
  s.MantelTsv = form.CheckBox2;

  // Setting 1 uses pairwise PhiPT between populations; any other value uses the similarity matrix
  // between individuals.
  const std::optional<Genetic> g = s.MantelGenetic == 1 ? FromPhipt(p, ui) : FromSimilarity(p, ui);
  if (!g) return;
  const uint32_t n = g->d.n;
  // With two names there is a single pair, too few for a correlation between the matrices.
  if (n < 3) {
    ErrorMessage(ui, std::string("The Mantel test needs at least three ") +
                         (g->populations ? "populations." : "individuals."));
    return;
  }

  FileDialogRequest open;
  open.title = "Open coordinates file";
  open.filter = "Coordinates Files (*.csv;*.tsv;*.txt)|*.csv;*.tsv;*.txt|All Files (*.*)|*.*";
  const std::optional<std::string> path = ui.FileDialog(open);
  if (!path) return;
  // Reads the whole file as bytes into one string for ParseCoordinates.
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    ErrorMessage(ui, "Cannot open " + *path + ".");
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const CoordinatesRead read = ParseCoordinates(text.str());
  if (!read.coordinates) {
    ErrorMessage(ui, read.error);
    return;
  }
  const Coordinates& c = *read.coordinates;
  // Every name of the genetic matrix must have a place, and every place a name: a population may
  // be named as in the groups' list ("AllData/Pop1") or by its last part ("Pop1").
  std::map<std::string, size_t> row_of;
  // emplace keeps the first row of a repeated name. A later duplicate is never marked used, so it
  // is reported among the unknown names.
  for (size_t k = 0; k < c.names.size(); ++k) row_of.emplace(c.names[k], k);
  std::vector<size_t> order(n);
  std::vector<bool> used(c.names.size(), false);
  std::vector<std::string> missing, unknown;
  for (uint32_t i = 0; i < n; ++i) {
    auto it = row_of.find(g->names[i]);
    // A population may be named in full, such as "AllData/Pop1", when "Pop1" has no row.
    if (it == row_of.end() && g->populations) it = row_of.find(g->full_names[i]);
    if (it == row_of.end()) {
      missing.push_back(g->names[i]);
      continue;
    }
    // order[i] is the coordinates row of genetic name i; GeographicDistances uses it to lay out
    // the geographic triangle in the genetic order.
    order[i] = it->second;
    used[it->second] = true;
  }
  for (size_t k = 0; k < c.names.size(); ++k)
    if (!used[k]) unknown.push_back(c.names[k]);
  if (!missing.empty() || !unknown.empty()) {
    const std::string kind = g->populations ? "populations" : "individuals";
    std::string text_error;
    if (!missing.empty())
      text_error =
          "These " + kind + " have no coordinates in " + *path + ": " + Joined(missing) + ".";
    if (!unknown.empty())
      text_error += std::string(text_error.empty() ? "" : " ") + "The coordinates file names " +
                    kind + " that are not in the analysis: " + Joined(unknown) + ".";
    ErrorMessage(ui, text_error + " The Mantel test needs the same " + kind + " in both matrices.");
    return;
  }
  // Setting 1 treats the coordinates as x and y; any other value treats them as latitude and
  // longitude.
  const GeoDistance kind =
      s.MantelGeographic == 1 ? GeoDistance::Euclidean : GeoDistance::GreatCircle;
  if (kind == GeoDistance::GreatCircle) {
    const std::string bad = FirstBadLatitudeLongitude(c);
    if (!bad.empty()) {
      ErrorMessage(ui, "The coordinates of " + bad +
                           " are no latitude and longitude in decimal degrees (latitude within "
                           "-90 to 90, longitude within -360 to 360). Choose the Euclidean "
                           "distance for x and y.");
      return;
    }
  }
  // Two triangles in extended precision, the standardised copies and the plot's points.
  if (const auto refusal = MemoryRefusal(
          "The Mantel test of " + std::to_string(n) + " " +
              (g->populations ? "populations" : "individuals"),
          TriangleBytes(n, sizeof(long double)) * 2 + static_cast<long double>(n) * n * 4 * 2)) {
    ErrorMessage(ui, *refusal);
    return;
  }
  const PairTriangle geo = GeographicDistances(c, order, kind, s.MantelLog);
  std::string geo_text = kind == GeoDistance::GreatCircle
                             ? "great-circle distance in km (sphere of radius 6371 km)"
                             : "Euclidean distance between x and y";
  if (s.MantelLog) geo_text = "log(1 + d), d the " + geo_text;

  StatusMessage(
      p, ui,
      "Calculating the Mantel test with " + IntToText(s.MantelPermutations) + " permutations");
  MantelOptions options;
  options.permutations = s.MantelPermutations;
  // The seed is drawn from the program's generator and written in the output block.
  options.seed = p.rng.Next();
  // The progress callback returns the UI's answer; a false answer ends the run with r.cancelled
  // set.
  const MantelResult r = RunMantel(g->d, geo, options, [&ui](uint64_t done, uint64_t total) {
    return ui.Progress(done, total);
  });
  // After a cancel neither the analysis file nor the TSV file is written.
  if (r.cancelled) {
    StatusMessage(p, ui,
                  "Mantel test cancelled after " + std::to_string(r.done) + " of " +
                      std::to_string(options.permutations) + " permutations. Nothing written.");
    return;
  }
  // The TSV name is asked before anything is written, so declining it leaves both files untouched.
  std::optional<std::string> tsv;
  if (s.MantelTsv) {
    tsv = AskTsvFile(ui, "Save the pairs of the Mantel test as", "mantel.tsv");
    if (!tsv) {
      StatusMessage(p, ui, "Mantel test: no file chosen. Nothing written.");
      return;
    }
  }
  // ConfirmAppend decides whether the analysis file is rewritten or appended to.
  const bool rewrite = ConfirmAppend(ui, s.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  WriteBlock(out, *g, geo_text, *path, r, options.seed);
  out.Close();
  if (tsv) {
    ReplacingFile file(*tsv);
    file.Line("name1\tname2\tgenetic\tgeographic");
    // Same lower-triangle order as the distances, one row per pair with both names.
    for (uint32_t i = 1; i < n; ++i)
      for (uint32_t j = 0; j < i; ++j)
        file.Line(g->names[i] + "\t" + g->names[j] + "\t" +
                  TsvNumber(g->d.v[PairTriangle::Index(i, j)]) + "\t" +
                  TsvNumber(geo.v[PairTriangle::Index(i, j)]));
    file.Commit();
  }
  StatusMessage(p, ui, "Mantel test written to analysis output file");

  // One point per pair: geographic distance on x, genetic distance on y, using the shared triangle
  // indexing.
  auto plot = std::make_shared<MantelPlotData>();
  plot->x.reserve(geo.v.size());
  plot->y.reserve(geo.v.size());
  for (size_t k = 0; k < geo.v.size(); ++k) {
    plot->x.push_back(static_cast<float>(geo.v[k]));
    plot->y.push_back(static_cast<float>(g->d.v[k]));
  }
  plot->x_caption =
      kind == GeoDistance::GreatCircle ? "Geographic distance (km)" : "Geographic distance";
  if (s.MantelLog) plot->x_caption = "log(1 + " + plot->x_caption + ")";
  plot->y_caption = s.MantelGenetic == 1 ? "Pairwise PhiPT" : "Genetic distance";
  plot->title = "Mantel test: " + g->description;
  plot->r = r.r;
  // Without permutations the plot carries NaN as p.
  plot->p = r.permutations ? r.p_greater : std::numeric_limits<long double>::quiet_NaN();
  plot->permutations = r.permutations;
  // The regression line is fitted from the same pairs as the points.
  plot->line = PairRegression(geo, g->d);
  ViewRequest request;
  request.kind = ViewKind::Mantel;
  request.mantel = plot;
  request.title = plot->title;
  ui.ShowView(request);
}

}  // namespace velk
