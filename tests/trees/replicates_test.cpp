// Replicate tree series: each replicate against a plain step-by-step computation, the same output
// on any number of threads, and the three commands end to end.
#include "trees/replicates.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "stats/average.h"
#include "stats/pair_counts.h"
#include "stats/resample.h"
#include "stats/similarity.h"
#include "test_support.h"
#include "trees/newick.h"
#include "trees/upgma.h"
#include "util/format.h"

namespace velk {
namespace {

using testing::ReadFile;
using testing::RecordingReporter;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;
using testing::WriteFile;

std::vector<std::string> RandomRows(std::mt19937_64& g, unsigned n, unsigned L, int missing) {
  // Individuals are rows and loci are columns.
  std::vector<std::string> rows(n, std::string(L, '0'));
  for (auto& row : rows)
    for (auto& c : row) {
      const int x = static_cast<int>(g() % 100);
      // With missing=10, a cell is '?' about 10% of the time, '1' about 35% and '0' about 55%.
      c = x < missing ? '?' : x < 45 ? '1' : '0';
    }
  return rows;
}

SeriesSettings Settings(SeriesKind kind, uint32_t runs, bool save) {
  SeriesSettings s;
  s.kind = kind;
  s.runs = runs;
  // Fixed values so that only the fields a test changes differ between runs.
  s.jc = 7;
  s.save_matrices = save;
  s.seed = 12345;
  s.tree_name = [](uint32_t i) { return "T" + IntToText(i); };
  s.matrix_title = [](uint32_t i) { return "M" + IntToText(i); };
  s.variance_title = [](uint32_t i) { return "V" + IntToText(i); };
  return s;
}

std::vector<ReplicateOutput> RunAll(const DataSet& d, const SeriesSettings& s) {
  std::vector<ReplicateOutput> outs;
  // The callback checks that replicates arrive numbered 1, 2, … whatever the thread count.
  // Returning true lets the series go on.
  RunTreeSeries(ViewOf(d), d.IndivLabels, s, [&](uint32_t i, ReplicateOutput& o) {
    EXPECT_EQ(i, outs.size() + 1);
    outs.push_back(o);
    return true;
  });
  return outs;
}

std::string Block(const SimilarityMatrix& m, const LabelList& labels, const std::string& title) {
  // Renders a matrix with the same writer the series uses, so blocks can be compared as strings.
  std::ostringstream out;
  WriteSimilarityMatrix(out, m, labels, title);
  return out.str();
}

// Replicate i the plain way: the resampled byte matrix built in full, every matrix made anew,
// the distances 1 - s as a matrix of their own, UPGMA without a workspace.
ReplicateOutput Plain(const DataSet& d, const SeriesSettings& s, uint32_t i) {
  ReplicateOutput out;
  RecordingReporter r;
  Random rng;
  // Replicate i's generator comes only from the series seed and i, so its draws do not depend on
  // other replicates or on which thread computes it.
  rng.Seed(ReplicateSeed(s.seed, i));
  const uint16_t n = d.IndivCount;
  // A copy, so the data set itself is never resampled.
  std::vector<uint8_t> cells = d.DataMatrix;
  // The multiple-average series uses the data as it stands; only the bootstrap kinds resample
  // loci.
  if (s.kind != SeriesKind::MultipleAverage) ResampleLoci(ViewOf(d), cells, rng);
  const PackedBands packed(cells.data(), n, d.LocusCount);
  SimilarityMatrix tree_of(n);
  if (s.kind == SeriesKind::BootstrapStandard) {
    ComputeStandardMatrix(packed, s.coefficient, s.neili_r, tree_of, r);
    if (s.save_matrices) out.matrix_block = Block(tree_of, d.IndivLabels, s.matrix_title(i));
  } else {
    SimilarityMatrix min(n), max(n), variance(n);
    ComputeMinimumMatrix(packed, s.coefficient, s.neili_r, min, r);
    ComputeMaximumMatrix(packed, s.coefficient, s.neili_r, max, r);
    // Draws jc averages between the minimum and maximum matrices from the same generator, after
    // any resampling. The mean goes into tree_of and the spread into variance.
    DrawAverageMatrix(min, max, TriangleSize(n), s.jc, rng, tree_of, variance);
    if (s.save_matrices) {
      out.matrix_block = Block(tree_of, d.IndivLabels, s.matrix_title(i));
      out.variance_block = Block(variance, d.IndivLabels, s.variance_title(i));
    }
  }
  // Room for 2n nodes, enough for n leaves and their n-1 joins.
  NodeTable nodes(2 * n);
  // A bootstrap of standard similarities clusters quotients of counts: its ties are exact.
  const EntryKind entries = s.kind == SeriesKind::BootstrapStandard && s.coefficient != 3
                                ? EntryKind::CountQuotients
                                : EntryKind::Measured;
  // Exact ties are those of the distances 1 - p / q: a matrix of rounded 1 - s would lose the
  // quotients (1 - 7/10 is not the long double nearest 3/10), so the exact run clusters the
  // similarities themselves, without a workspace.
  const bool clustered =
      entries == EntryKind::CountQuotients
          ? UPGMAOfSimilarities(tree_of, nodes, n, d.IndivLabels, r, nullptr, entries)
          : UPGMA(DistanceTransform(tree_of), nodes, n, d.IndivLabels, r, nullptr, entries);
  // A failed clustering leaves ok false, but the matrix blocks built so far stay in out.
  if (!clustered) return out;
  // A refused Newick text gives an empty tree, which ok then marks as a failure.
  out.tree = NewickText(nodes, Str20(s.tree_name(i)), r).value_or("");
  out.ok = !out.tree.empty();
  return out;
}

TEST(TreeSeries, EachReplicateIsThePlainComputationOfItsOwnStream) {
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 g(seed);
  for (const SeriesKind kind :
       {SeriesKind::BootstrapStandard, SeriesKind::MultipleAverage, SeriesKind::BootstrapAverage}) {
    for (const uint8_t coefficient : {0, 1, 2}) {
      Program p;
      // 3 to 14 individuals, 3 to 42 loci, about 10% missing. Matrix saving is switched on at
      // random.
      SetData(p, RandomRows(g, 3 + g() % 12, 3 + g() % 40, 10));
      SeriesSettings s = Settings(kind, 4, g() % 2 == 0);
      s.coefficient = coefficient;
      s.seed = g();
      // A replicate can fail (a pair without a shared band gives no similarity): the series
      // then ends with it, as the plain computation fails too.
      const auto outs = RunAll(p.data, s);
      // Either all four replicates arrived, or the series stopped at one that failed, which must
      // be the last handed over.
      ASSERT_TRUE(outs.size() == 4u || !outs.back().ok);
      for (uint32_t i = 1; i <= outs.size(); ++i) {
        const ReplicateOutput plain = Plain(p.data, s, i);
        EXPECT_EQ(outs[i - 1].ok, plain.ok);
        EXPECT_EQ(outs[i - 1].tree, plain.tree) << int(kind) << " " << int(coefficient);
        EXPECT_EQ(outs[i - 1].matrix_block, plain.matrix_block);
        EXPECT_EQ(outs[i - 1].variance_block, plain.variance_block);
      }
    }
  }
}

TEST(TreeSeries, DrawnLociAreThoseOfResampleLoci) {
  Program p;
  std::mt19937_64 g(5);
  SetData(p, RandomRows(g, 4, 23, 0));
  Random a, b;
  a.Seed(77);
  b.Seed(77);
  std::vector<uint32_t> loci;
  // Both generators start from the same seed, so DrawLoci should pick the loci that ResampleLoci
  // used.
  DrawLoci(23, a, loci);
  std::vector<uint8_t> resampled;
  ResampleLoci(ViewOf(p.data), resampled, b);
  for (unsigned l = 0; l < 23; ++l)
    for (unsigned i = 0; i < 4; ++i)
      EXPECT_EQ(resampled[l * 4 + i], p.data.DataMatrix[loci[l] * 4 + i]);
}

TEST(TreeSeries, SameOutputOnOneTwoAndThreeThreads) {
  Program p;
  std::mt19937_64 g(11);
  SetData(p, RandomRows(g, 14, 30, 8));
  for (const SeriesKind kind :
       {SeriesKind::BootstrapStandard, SeriesKind::MultipleAverage, SeriesKind::BootstrapAverage}) {
    for (const bool save : {false, true}) {
      SeriesSettings s = Settings(kind, 11, save);
      const auto one = RunAll(p.data, s);
      for (const unsigned threads : {2u, 3u}) {
        // Everything is compared with the single-thread run, including the matrix and variance
        // blocks when they are saved.
        s.threads = threads;
        const auto many = RunAll(p.data, s);
        ASSERT_EQ(many.size(), one.size());
        for (size_t k = 0; k < one.size(); ++k) {
          EXPECT_EQ(many[k].tree, one[k].tree);
          EXPECT_EQ(many[k].matrix_block, one[k].matrix_block);
          EXPECT_EQ(many[k].variance_block, one[k].variance_block);
        }
      }
    }
  }
}

// An exception inside a replicate computed on a helper thread reaches the caller of the series
// (and so the command's error box) instead of ending the process.
TEST(TreeSeries, AnExceptionOnAHelperThreadReachesTheCaller) {
  Program p;
  std::mt19937_64 g(5);
  SetData(p, RandomRows(g, 6, 10, 0));
  SeriesSettings s = Settings(SeriesKind::BootstrapStandard, 8, false);
  s.threads = 2;
  // Replicate 2 is computed by the second thread of the first batch.
  s.tree_name = [](uint32_t i) -> std::string {
    // Throws while replicate 2's name is built, after its tree has been computed.
    if (i == 2) throw std::logic_error("replicate 2");
    return "T" + IntToText(i);
  };
  uint32_t handed = 0;
  EXPECT_THROW(RunTreeSeries(ViewOf(p.data), p.data.IndivLabels, s,
                             [&](uint32_t, ReplicateOutput&) { return ++handed, true; }),
               std::logic_error);
  // Replicate 1 is not handed over either. The exception leaves the series before its batch is
  // delivered.
  EXPECT_EQ(handed, 0u);
}

TEST(TreeSeries, ProgressCanStopTheSeriesBetweenBatches) {
  Program p;
  std::mt19937_64 g(3);
  SetData(p, RandomRows(g, 6, 10, 0));
  SeriesSettings s = Settings(SeriesKind::BootstrapStandard, 50, false);
  s.threads = 2;
  uint32_t handed = 0;
  const SeriesResult r = RunTreeSeries(
      ViewOf(p.data), p.data.IndivLabels, s,
      [&](uint32_t, ReplicateOutput&) { return ++handed, true; },
      [](uint64_t done, uint64_t total) { return done < 10 && total == 50; });
  EXPECT_TRUE(r.cancelled);
  // Every replicate counted as done was handed over, and the series stopped before the end.
  EXPECT_EQ(r.done, handed);
  EXPECT_GE(r.done, 10u);
  EXPECT_LT(r.done, 50u);
}

// A Cancel at the report after the last replicate comes too late to stop anything.
TEST(TreeSeries, ACancelAfterTheLastReplicateLeavesTheSeriesFinished) {
  Program p;
  std::mt19937_64 g(5);
  SetData(p, RandomRows(g, 5, 8, 0));
  SeriesSettings s = Settings(SeriesKind::BootstrapStandard, 6, false);
  uint32_t handed = 0;
  const SeriesResult r = RunTreeSeries(
      ViewOf(p.data), p.data.IndivLabels, s,
      [&](uint32_t, ReplicateOutput&) { return ++handed, true; },
      [](uint64_t done, uint64_t total) { return done < total; });
  EXPECT_FALSE(r.cancelled);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.done, 6u);
  EXPECT_EQ(handed, 6u);
}

// A replicate of very many draws is cancelled from within: the progress report comes while
// its averages are drawn (done still 0), and nothing is handed over.
TEST(TreeSeries, ALongAverageReplicateCanBeCancelledFromWithin) {
  Program p;
  std::mt19937_64 g(9);
  SetData(p, RandomRows(g, 30, 12, 30));
  for (const unsigned threads : {1u, 2u}) {
    SeriesSettings s = Settings(SeriesKind::MultipleAverage, 2, false);
    // Two million draws per replicate, so progress is reported from inside the drawing, before any
    // replicate completes.
    s.jc = 2000000;
    s.threads = threads;
    uint32_t handed = 0;
    std::vector<uint64_t> reports;
    const SeriesResult r = RunTreeSeries(
        ViewOf(p.data), p.data.IndivLabels, s,
        [&](uint32_t, ReplicateOutput&) { return ++handed, true; },
        [&](uint64_t done, uint64_t) { return reports.push_back(done), false; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.done, 0u);
    EXPECT_EQ(handed, 0u);
    // The first report stops it, on one thread as on two.
    EXPECT_EQ(reports, std::vector<uint64_t>{0});
  }
}

// --- The commands ---

// Individuals in rows; no missing cells unless asked.
void SetSmall(Program& p, bool missing = false) {
  // Five individuals and seven loci. With missing, the fourth row gets one '?'.
  SetData(p, {"1100110", "1000111", "0110100", missing ? "01?1000" : "0111000", "1010101"});
}

std::vector<std::string> Lines(const std::string& file) {
  return testing::SplitLines(ReadFile(file));
}

size_t Count(const std::string& text, const std::string& what) {
  size_t k = 0;
  // The search restarts one character after each hit, so overlapping occurrences are counted too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++k;
  return k;
}

TEST(ReplicateCommands, MultipleAverageTreesOnCompleteDataAreIdentical) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetSmall(p);
  ui.QueueAnswer(Answer::Yes);  // save the matrices
  RunMenu(p, ui, {"Replicate Analyses", "Multiple Avg. Jacc. Trees (TR+JC)"});
  EXPECT_EQ(ui.statuses(),
            (std::vector<std::string>{"Generating Multiple Average Jaccard trees...",
                                      "100 trees appended to outtree.ph, their matrices to "
                                      "analysis.txt"}));
  EXPECT_EQ(ui.messages()[0].caption, "Save?");
  EXPECT_EQ(ui.messages()[0].text, "Save Jaccard data from all runs to analysis file?");
  const auto lines = Lines("outtree.ph");
  ASSERT_EQ(lines.size(), 100u);
  // Everything before the name of the first tree. Every line must repeat it, with only the
  // replicate number in the name changed.
  const std::string first = lines[0].substr(0, lines[0].find(")AvgJaccard100x1;"));
  for (uint32_t i = 1; i <= 100; ++i) {
    // Each line keeps the NUL and CR that AppendTreeLine writes before LF.
    const std::string tail = ")AvgJaccard100x" + IntToText(i) + ";" + std::string(1, '\0') + "\r";
    ASSERT_EQ(lines[i - 1], first + tail);
  }
  const std::string analysis = ReadFile("analysis.txt");
  EXPECT_EQ(Count(analysis, "Average Expected Jaccard values (100x, run"), 100u);
  EXPECT_EQ(Count(analysis, "Variance of Expected Jaccard values(100x, run"), 100u);
  // The first matrix title starts the file: no earlier content is kept.
  EXPECT_EQ(analysis.find("Average Expected Jaccard values (100x, run1)\r\n"), 0u);
  EXPECT_NE(analysis.find("Variance of Expected Jaccard values(100x, run100)\r\n"),
            std::string::npos);
}

TEST(ReplicateCommands, SaveAnswersDecideWhatHappensToTheAnalysisFile) {
  const struct {
    std::vector<Answer> answers;  // Save?, then the analysis file's question
    bool kept;
    bool matrices;
  } cases[] = {
      {{Answer::No}, true, false},
      {{Answer::Yes, Answer::Yes}, true, true},  // append
      {{Answer::Yes, Answer::No}, false, true},  // rewrite
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    SetSmall(p, true);
    // Three bootstrap replicates, so three trees and, when saving, three matrices.
    p.settings.BS = 3;
    WriteFile("analysis.txt", "earlier\r\n");
    for (const Answer a : c.answers) ui.QueueAnswer(a);
    RunMenu(p, ui, {"Replicate Analyses", "Bootstrap Std. Jaccard Tree (BS+RMD)"});
    const std::string analysis = ReadFile("analysis.txt");
    EXPECT_EQ(analysis.starts_with("earlier\r\n"), c.kept);
    EXPECT_EQ(Count(analysis, "Std Jaccard from resampled data matrix replicate "),
              c.matrices ? 3u : 0u);
    const auto lines = Lines("outtree.ph");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find(")BSJaccard3;"), std::string::npos);
    EXPECT_EQ(ui.statuses(),
              (std::vector<std::string>{
                  "Bootstrapping Std Jaccard Tree...",
                  c.matrices ? "3 trees appended to outtree.ph, their matrices to analysis.txt"
                             : "3 trees appended to outtree.ph"}));
  }
}

TEST(ReplicateCommands, BootstrapAverageNamesAndTitles) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetSmall(p, true);
  // Coefficient 1 puts Dice in the status, tree names and matrix titles.
  p.settings.SimilarityCoefficient = 1;
  p.settings.BS = 12;
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, {"Replicate Analyses", "Bootstrap Avg. Jacc. Trees (BS+JC)"});
  EXPECT_EQ(ui.statuses()[0], "Bootstrapping Average Dice trees...");
  const auto lines = Lines("outtree.ph");
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_NE(lines[11].find(")BSAvgDice100x12;"), std::string::npos);
  const std::string analysis = ReadFile("analysis.txt");
  EXPECT_EQ(analysis.find("Avg Dice from resampled data replicate 1\r\n"), 0u);
  EXPECT_NE(analysis.find("Variance on Dice from resampled data replicate 12\r\n"),
            std::string::npos);

  // Names are cut to 20 characters.
  p.settings.SimilarityCoefficient = 0;
  p.settings.JC = 100000;
  ui.QueueAnswer(Answer::No);
  // The first No answers Save?, so the analysis file is left alone. The tree file is rewritten, so
  // 12 lines remain rather than 24.
  ui.QueueAnswer(Answer::No);  // rewrite the tree file
  RunMenu(p, ui, {"Replicate Analyses", "Bootstrap Avg. Jacc. Trees (BS+JC)"});
  const auto cut = Lines("outtree.ph");
  ASSERT_EQ(cut.size(), 12u);
  EXPECT_NE(cut[8].find(")BSAvgJaccard100000x9;"), std::string::npos);
  // "BSAvgJaccard100000x12" has 21 characters. Cut to 20, it reads "…x1", like replicate 1.
  EXPECT_NE(cut[11].find(")BSAvgJaccard100000x1;"), std::string::npos);  // ...x12 cut
}

TEST(ReplicateCommands, CancelKeepsTheTreesWrittenAndTheData) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetSmall(p, true);
  const std::vector<uint8_t> before = p.data.DataMatrix;
  // One thread makes the cancelling report fall after exactly four handed trees.
  p.settings.ReplicateThreads = 1;
  ui.CancelProgressAt(4);
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, {"Replicate Analyses", "Bootstrap Std. Jaccard Tree (BS+RMD)"});
  EXPECT_EQ(Lines("outtree.ph").size(), 4u);
  const std::vector<std::string>& shown = ui.statuses();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2],
            "Series cancelled after 4 of 1000 trees; the trees written so far are kept.");
  EXPECT_EQ(shown.back(), "4 trees appended to outtree.ph");
  // Resampling left the loaded data unchanged.
  EXPECT_EQ(p.data.DataMatrix, before);
  // Save? was answered No, so no analysis file was created.
  EXPECT_FALSE(std::filesystem::exists("analysis.txt"));
}

TEST(ReplicateCommands, AFailedReplicateStopsTheSeriesWithItsMessages) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"????", "????", "????"});  // nothing scored: every Dice value is 0/0
  p.settings.SimilarityCoefficient = 1;
  const std::vector<uint8_t> before = p.data.DataMatrix;
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, {"Replicate Analyses", "Bootstrap Std. Jaccard Tree (BS+RMD)"});
  // The first replicate reports two messages of its own before the series stops.
  ASSERT_EQ(ui.messages().size(), 3u);  // Save?, then the two messages of the first replicate
  EXPECT_EQ(ui.messages()[1].text, "qxTrees.UPGMA/ShortestDist: error in input matrix");
  ASSERT_GE(ui.statuses().size(), 2u);
  EXPECT_EQ(ui.statuses()[ui.statuses().size() - 2],
            "Series stopped after 0 of 1000 trees: a replicate gave no tree.");
  EXPECT_EQ(ui.statuses().back(), "0 trees appended to outtree.ph");
  // The tree file exists but is empty: nothing was appended.
  EXPECT_TRUE(ReadFile("outtree.ph").empty());
  EXPECT_EQ(p.data.DataMatrix, before);
}

TEST(ReplicateCommands, RefusalsWithoutUsableData) {
  ScratchDir dir;
  const struct {
    std::vector<std::string> rows;
    const char* caption;
    const char* message;
  } cases[] = {
      {{}, "Multiple Avg. Jacc. Trees (TR+JC)", "No data loaded!"},
      {{"101"}, "Bootstrap Avg. Jacc. Trees (BS+JC)", "A tree needs at least two individuals."},
      {{"", ""}, "Bootstrap Std. Jaccard Tree (BS+RMD)", "A tree needs at least one locus."},
  };
  for (const auto& c : cases) {
    Program p;
    ScriptedUi ui;
    if (!c.rows.empty()) SetData(p, c.rows);
    RunMenu(p, ui, {"Replicate Analyses", c.caption});
    EXPECT_EQ(ui.LastMessage("Error"), c.message);
    EXPECT_TRUE(ui.statuses().empty());
  }
  // A refused command shows no status and writes no file.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The whole series through velk-batch: a fixed seed gives the same files on one or two threads.
TEST(ReplicateCommands, BatchSeriesAreTheSameOnOneAndTwoThreads) {
  ScratchDir dir;
  const std::string common =
      "load " VELK_EXAMPLES
      "/example.txt\n"
      "set BS 25\nset TR 9\nset JC 20\n"
      "answer Yes\nrun Replicate Analyses > Bootstrap Std. Jaccard Tree (BS+RMD)\n"
      "answer Yes Yes Yes\nrun Replicate Analyses > Multiple Avg. Jacc. Trees (TR+JC)\n"
      "answer Yes Yes Yes\nrun Replicate Analyses > Bootstrap Avg. Jacc. Trees (BS+JC)\n";
  std::string files[2];
  for (const int threads : {1, 2}) {
    // Both runs start without output files, so their appends do not add up.
    std::filesystem::remove("outtree.ph");
    std::filesystem::remove("analysis.txt");
    std::istringstream in("set ReplicateThreads " + std::to_string(threads) + "\n" + common);
    std::ostringstream out, err;
    // Both runs use the same --seed 7. "-" is passed along with the script given in in.
    ASSERT_EQ(BatchMain({"--seed", "7", "-"}, in, out, err), 0) << err.str();
    files[threads - 1] = ReadFile("outtree.ph") + ReadFile("analysis.txt");
  }
  EXPECT_EQ(files[0], files[1]);
  // One NUL ends each tree line: 25 bootstrap, 9 multiple-average and 25 bootstrap-average trees.
  EXPECT_EQ(Count(files[0], std::string(1, '\0')), 25u + 9u + 25u);
}

}  // namespace
}  // namespace velk
