// R-support: private consensus texts, reading them back, the search of r, the Rx-consensus, and
// the two commands end to end.
#include "trees/rsupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "test_support.h"
#include "trees/consensus.h"
#include "util/private_folder.h"

namespace velk {
namespace {

using testing::ReadFile;
using testing::RecordingReporter;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;
using testing::WriteFile;

// Leaf labels in this order; every reader call below that uses them numbers a cluster's bytes by
// this order, so "1100" means A and B.
const std::vector<str20> kABCD = {"A", "B", "C", "D"};

// Turns each byte into '1' when nonzero and '0' when zero, so a cluster's membership can be
// compared as text; the bytes {1,1,0,0} give "1100".
std::string Bits(const std::string& bytes) {
  std::string s;
  for (const char b : bytes) s += b ? '1' : '0';
  return s;
}

// Each case gives the input trees, the percent threshold and the expected text. The r passed in,
// 40, comes back as the root's TreeID~40, and each kept group carries its support in angle
// brackets.
TEST(PrivateConsensus, TextsOfTheWorkedCases) {
  const struct {
    std::vector<std::string> trees;
    uint8_t percent;
    const char* expected;
  } cases[] = {
      {{"((A:1, B:1):1, C:1)AvgJacc40x1;", "((A:1, B:1):1, C:1)AvgJacc40x2;"},
       100,
       "((A,B)<100>,C)<TreeID~40>;"},
      // AB in 2 of 3 trees: not more than Round(3 / 2) = 2, even at 50 %.
      {{"((A,B),C);", "((A,B),C);", "((A,C),B);"}, 50, "(A,B,C)<TreeID~40>;"},
      // AB and EF enclose CD in the first tree's order; ABEFG takes AB and EF but leaves CD
      // before it, outside.
      {{"((A,B),(C,D),(E,F),G,H);", "(((A,B),(E,F),G),(C,D),H);", "(((A,B),(E,F),G),(C,D),H);",
        "(((A,B),(E,F),G),(C,D),H);"},
       50,
       "((C,D)<100>,((A,B)<100>,(E,F)<100>,G)<75>,H)<TreeID~40>;"},
  };
  for (const auto& c : cases) {
    RecordingReporter r;
    // value_or makes a missing result fail as a readable mismatch instead of dereferencing an
    // empty optional.
    EXPECT_EQ(PrivateConsensus(c.trees, 40, c.percent, r).value_or("<none>"), c.expected);
    EXPECT_TRUE(r.errors.empty());
  }
  RecordingReporter r;
  // A percent of 200 yields no text and exactly one error.
  EXPECT_FALSE(PrivateConsensus({"((A,B),C);"}, 5, 200, r));
  EXPECT_EQ(r.errors.size(), 1u);
}

// A random multifurcating tree over the leaves.
std::string RandomTree(std::mt19937_64& g, std::vector<std::string> parts) {
  // Repeatedly shuffles the parts and wraps 2 or 3 of them from the back into one parenthesized
  // group, which goes back in as a single part. take is min(size, 2 + g() % 2), so when two parts
  // remain both are taken and the loop ends with one. From {A,B,C}, taking two might give
  // {B,"(C,A)"} and then "(B,(C,A))". A part that is already "(x,y)" stays intact, so it remains a
  // cluster of the result.
  while (parts.size() > 1) {
    std::shuffle(parts.begin(), parts.end(), g);
    const size_t take = std::min<size_t>(parts.size(), 2 + g() % 2);
    std::string group = "(";
    for (size_t k = 0; k < take; ++k) {
      group += (k ? "," : "") + parts.back();
      parts.pop_back();
    }
    parts.push_back(group + ")");
  }
  return parts[0] + ";";
}

// Whatever the trees, the private consensus reads back as exactly the kept clusters with their
// percents (the root with 100) and the tree's r.
TEST(PrivateConsensus, ReadsBackAsTheKeptClusters) {
  // The seed is attached to every failure message, so a failing round can be rerun.
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 g(seed);
  // 200 rounds, each with 3 to 12 leaves (3 + g() % 10) and 1 to 9 trees (1 + g() % 9).
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> leaves;
    for (size_t i = 0, n = 3 + g() % 10; i < n; ++i) leaves.push_back("L" + std::to_string(i));
    // Half of the trees share a core of pairs, so clusters are kept at various counts.
    std::vector<std::string> core = leaves;
    std::shuffle(core.begin(), core.end(), g);
    std::vector<std::string> trees;
    for (size_t t = 0, count = 1 + g() % 9; t < count; ++t) {
      std::vector<std::string> parts = leaves;
      // On a coin flip, a tree is built from the core with its first two leaves fused into one
      // pair. That pair is then a cluster of every such tree, so its count varies from round to
      // round.
      if (g() % 2) {
        parts.assign(core.begin() + 2, core.end());
        parts.push_back("(" + core[0] + "," + core[1] + ")");
      }
      trees.push_back(RandomTree(g, parts));
    }
    // The threshold is drawn from 0 to 100 inclusive.
    const uint8_t percent = static_cast<uint8_t>(g() % 101);
    RecordingReporter r;
    const auto text = PrivateConsensus(trees, 7, percent, r);
    ASSERT_TRUE(text) << trees[0];

    // The expected set is rebuilt independently from the raw counts of every cluster in every
    // tree.
    const ClusterTable counted = CountAllTreeClusters(trees, r);
    const double t = static_cast<double>(trees.size());
    std::vector<std::pair<std::string, int>> expected, got;
    for (size_t k = 0; k < counted.entries().size(); ++k) {
      const auto& e = counted.entries()[k];
      // A cluster is kept when its count exceeds Round(t / 2) and reaches Round(percent / 100 *
      // t). std::nearbyint in the default mode rounds ties to even, so t = 5 gives Round(2.5) = 2,
      // and a count of 3 passes the first test. Support is Round(count / t * 100); with 3 of 5
      // trees that is 60.
      if (e.count > std::nearbyint(t / 2) && e.count >= std::nearbyint(percent / 100.0 * t))
        expected.emplace_back(counted.Bytes(k),
                              static_cast<int>(std::nearbyint(e.count / t * 100)));
    }
    RClusterTable table;
    // The text is parsed against the counted labels, so its bytes line up with counted.Bytes(k).
    // Every group read must carry r 7, the value given to PrivateConsensus.
    ASSERT_TRUE(GetExtClusters(*text, counted.labels(), table, r)) << *text;
    for (const auto& c : table) {
      EXPECT_EQ(c.r, 7);
      got.emplace_back(c.bytes, c.support);
    }
    // Both lists are sorted because the reader's order (innermost first) differs from the counting
    // table's order.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << *text << " from " << trees[0];
    EXPECT_TRUE(r.errors.empty());
    // Stops at the first failing round, so only one random case is reported.
    if (HasFailure()) return;
  }
}

// Groups come out in text order with inner groups before the group that encloses them, and the
// root comes last. "11001110" is A, B, E, F and G with support 75. Every entry takes r 40 from the
// root's TreeID~40.
TEST(GetExtClusters, ReadsGroupsInnermostFirstWithTheTreesR) {
  RClusterTable table;
  RecordingReporter r;
  EXPECT_TRUE(GetExtClusters("((C,D)<100>,((A,B)<100>,(E,F)<100>,G)<75>,H)<TreeID~40>;",
                             {"A", "B", "C", "D", "E", "F", "G", "H"}, table, r));
  std::vector<std::string> got;
  for (const auto& c : table)
    got.push_back(Bits(c.bytes) + " " + std::to_string(c.support) + " " + std::to_string(c.r));
  EXPECT_EQ(got, (std::vector<std::string>{"00110000 100 40", "11000000 100 40", "00001100 100 40",
                                           "11001110 75 40", "11111111 100 40"}));
  EXPECT_TRUE(r.errors.empty());
}

// Each text has one flaw. The first three still return true, report one message and add nothing.
// The unknown leaf Q makes the call return false and is reported twice, for (A,Q) and for the root
// that holds it, while two groups still enter the table.
TEST(GetExtClusters, Messages) {
  const struct {
    const char* text;
    bool ok;
    const char* message;
    size_t added;
  } cases[] = {
      {"((A,B)<100>,C)<Tree~4>;", true, "GetExtClusters cannot find TreeID", 0},
      {"((A,B)<100>,C)<TreeID~x>;", true, "ERROR: Invalid TreeID", 0},
      {"((A,B)<1x0>,C)<TreeID~4>;", true, "Converting cluster number failed", 0},
      {"((A,Q)<100>,C)<TreeID~4>;", false, kInconsistentOtus, 2},
  };
  for (const auto& c : cases) {
    RClusterTable table;
    RecordingReporter r;
    EXPECT_EQ(GetExtClusters(c.text, kABCD, table, r), c.ok) << c.text;
    // A missing leaf is reported for each group that holds it.
    ASSERT_EQ(r.errors.size(), c.ok ? 1u : 2u) << c.text;
    EXPECT_EQ(r.errors.back(), c.message);
    EXPECT_EQ(table.size(), c.added) << c.text;
  }
}

// Reads the low-r text and the high-r text into one table, then reconciles them. Any messages land
// in r.
RClusterTable Bounds(const std::string& low, const std::string& high, RecordingReporter& r) {
  RClusterTable table;
  GetExtClusters(low, kABCD, table, r);
  GetExtClusters(high, kABCD, table, r);
  ReconcileBounds(table, r);
  return table;
}

// The fake evaluation shows AB from r 30 and CD from r 3000 upward. With 2 digits, a cluster's
// entry point is settled to within 0.01 in log10 r. For CD this means r lies between 3000 and
// about 3000 * 10^0.01 ≈ 3070. The first two values evaluated are 100 and then 10.
TEST(RSupportSearch, RefinesOneToHundredFirstAndFindsWhereClustersEnter) {
  RecordingReporter r;
  RClusterTable table = Bounds("(A,B,C,D)<TreeID~1>;", "((A,B)<100>,(C,D)<100>)<TreeID~10000>;", r);
  ASSERT_EQ(table.size(), 3u);  // ABCD at 1; AB and CD at 10000
  std::vector<int32_t> evaluated;
  // Records every r the search asks for, in order, so the order of refinement can be checked.
  auto evaluate = [&](int32_t m) -> std::optional<std::string> {
    evaluated.push_back(m);
    const std::string ab = m >= 30 ? "(A,B)<100>" : "A,B";
    const std::string cd = m >= 3000 ? "(C,D)<100>" : "C,D";
    return "(" + ab + "," + cd + ")<TreeID~" + std::to_string(m) + ">;";
  };
  RValueList list;
  EXPECT_EQ(SearchRValues(1, 10000, 2, kABCD, table, list, evaluate, r), SearchEnd::Finished);
  ASSERT_GE(evaluated.size(), 2u);
  EXPECT_EQ(evaluated[0], 100);
  EXPECT_EQ(evaluated[1], 10);
  EXPECT_TRUE(r.errors.empty());
  ASSERT_EQ(table.size(), 3u);
  for (const auto& c : table) {
    const std::string bits = Bits(c.bytes);
    if (bits == "1111") {
      EXPECT_EQ(c.r, 1);
    }
    if (bits == "1100") {
      EXPECT_EQ(c.r, 30);  // 29 and 30 were both evaluated
    }
    if (bits == "0011") {
      EXPECT_GE(c.r, 3000);
      EXPECT_LE(c.r, 3070);  // settled to 0.01 on the log scale
    }
  }
  // The list ends with two more entries than the number of evaluations.
  EXPECT_EQ(list.Size(), evaluated.size() + 2);
  EXPECT_NE(std::find(evaluated.begin(), evaluated.end(), 29), evaluated.end());
}

// AB is present at r 1 but absent at r 10000, so reconciling the bounds reports one inconsistency.
// The midpoint tree also lacks AB, and the search then ends Failed with "Inconsistent tree
// detected".
TEST(RSupportSearch, InconsistentBoundsAndInconsistentMidpoint) {
  RecordingReporter r;
  RClusterTable table =
      Bounds("((A,B)<100>,(C,D)<100>)<TreeID~1>;", "((A,B)<100>,C,D)<TreeID~10000>;", r);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0],
            "Trees are inconsistent (cluster #2) d= 10000 f= 1\r\nstartcluster=  of 5");
  RValueList list;
  auto without_ab = [](int32_t m) -> std::optional<std::string> {
    return "(A,B,(C,D)<100>)<TreeID~" + std::to_string(m) + ">;";
  };
  EXPECT_EQ(SearchRValues(1, 10000, 2, kABCD, table, list, without_ab, r), SearchEnd::Failed);
  EXPECT_EQ(r.errors.back(), "Inconsistent tree detected");
}

// 3 and 4 are adjacent integers, so they form an interval with no integer inside it.
TEST(RValueList, SuccessiveValuesEndTheirInterval) {
  RValueList list;
  list.Insert(3);
  list.Insert(4);
  EXPECT_EQ(list.Find(3)->next, 4);
  EXPECT_EQ(list.NextInterval(2), (std::pair<int32_t, int32_t>{3, 4}));
  // Round(sqrt(12)) = 3: the search marks 3 with its successor, which settles the interval.
  RClusterTable table;
  RecordingReporter r;
  RValueList searched;
  // Returns no tree for any r. The search between 3 and 4 never needs to call it and still ends
  // Finished.
  auto never = [](int32_t) -> std::optional<std::string> { return std::nullopt; };
  EXPECT_EQ(SearchRValues(3, 4, 2, kABCD, table, searched, never, r), SearchEnd::Finished);
  EXPECT_EQ(searched.Find(3)->mark, 4);
  EXPECT_FALSE(searched.NextInterval(2));
}

// The table holds AB at r 10 and ABC at r 1. A label is log10 r with the given number of digits:
// 10 gives 1.00 and 1 gives 0.00. The root's label does not appear in the tree text. Digits 255
// give a bare tree. A limit of 5 drops AB (r 10), leaving NF = 1 and a flat tree, while a limit of
// exactly 10 keeps it.
TEST(RxConsensus, LabelsByLogOfRAndItsBoxes) {
  const RClusterTable table = {{std::string("\1\1\0", 3), 100, 10},
                               {std::string("\1\1\1", 3), 100, 1}};
  RecordingReporter r;
  EXPECT_EQ(RxConsensus(table, {"A", "B", "C"}, 1000000, 2, r), "((A,B)Rx~1.00,C);");
  // The recorded asks are the cluster count, then for each cluster its r with its logarithm,
  // followed by its box text.
  EXPECT_EQ(r.asks, (std::vector<std::string>{"NF = 2", "10\r\n1.00", "Cluster 1\r\n\r\nRx~1.00",
                                              "1\r\n0.00", "Cluster 2\r\n\r\nRx~0.00"}));
  RecordingReporter plain;
  EXPECT_EQ(RxConsensus(table, {"A", "B", "C"}, 1000000, 255, plain), "((A,B),C);");
  RecordingReporter limited;
  EXPECT_EQ(RxConsensus(table, {"A", "B", "C"}, 5, 1, limited), "(A,B,C);");
  EXPECT_EQ(limited.asks.front(), "NF = 1");
  // The limit itself is within it.
  RecordingReporter at_limit;
  EXPECT_EQ(RxConsensus(table, {"A", "B", "C"}, 10, 255, at_limit), "((A,B),C);");
  EXPECT_EQ(at_limit.asks.front(), "NF = 2");
}

// An unreadable value ("x") shows the error and leaves the 70% threshold as it was. 300 is stored
// as 300 % 256 = 44, and the status shows 44%. Unchecking CheckBox3 stores -9, which the status
// shows as SIT= OFF.
TEST(RSupportSettings, StatusTextsInvalidFieldsAndCancel) {
  Program p;
  ScriptedUi ui;
  RunMenu(p, ui, {"Options", "MR Consensus And R-Support Settings"});
  EXPECT_EQ(ui.forms_shown(), std::vector<std::string>{"Consensus & R-support Options"});
  EXPECT_EQ(ui.statuses().back(),
            "MR-Thresh=70%. R: MR-Thresh=100%. Rx-Thresh= 1000000. r: 1-10000. Acc. 2 digits. "
            "OIT= on. OCT= on. SIT >= 50.00 % JC.");

  ui.QueueFields({{"MaskEdit1", "x"},
                  {"MaskEdit2", "300"},
                  {"MaskEdit3", "5"},
                  {"MaskEdit5", "3"},
                  {"CheckBox1", "false"},
                  {"CheckBox3", "false"}});
  RunMenu(p, ui, {"Options", "MR Consensus And R-Support Settings"});
  EXPECT_EQ(ui.LastMessage("Error"), "Invalid input. Please repeat!");
  EXPECT_EQ(p.settings.MRConsensusThreshold, 70);
  EXPECT_EQ(p.settings.RSupportMRThreshold, 300 % 256);
  EXPECT_EQ(p.settings.RPrecisionDigits, 3);
  EXPECT_EQ(p.settings.StopInconsistentFraction, -9);
  EXPECT_EQ(ui.statuses().back(),
            "MR-Thresh=70%. R: MR-Thresh=44%. Rx-Thresh= 1000000. r: 5-10000. Acc. 2 digits. "
            "OIT= off. OCT= on. SIT= OFF.");

  const size_t shown = ui.statuses().size();
  ui.QueueFields({{"MaskEdit4", "7"}});
  // Cancelling discards the queued r-to value of 7 and shows no new status.
  ui.QueueAnswer(Answer::Cancel);
  RunMenu(p, ui, {"Options", "MR Consensus And R-Support Settings"});
  EXPECT_EQ(p.settings.RTo, 10000);
  EXPECT_EQ(ui.statuses().size(), shown);

  // Checking CheckBox3 again with 25 stores the fraction 0.25.
  ui.QueueFields({{"CheckBox3", "true"}, {"MaskEdit6", "25"}});
  RunMenu(p, ui, {"Options", "MR Consensus And R-Support Settings"});
  EXPECT_EQ(p.settings.StopInconsistentFraction, 0.25);
}

TEST(EstimateRSupport, RefusesBadIntervals) {
  // A zero start, a negative start, equal ends and reversed ends are each refused with the same
  // message, with no status and no file written.
  const struct { int32_t from, to; } cases[] = {{0, 100}, {-5, 10}, {100, 100}, {200, 10}};
  for (const auto& c : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    SetData(p, {"1100", "1010", "0111"});
    p.settings.RFrom = c.from;
    p.settings.RTo = c.to;
    RunMenu(p, ui, {"Replicate Analyses", "Estimate R-support"});
    EXPECT_NE(ui.LastMessage("Error").find("R-support needs 0 < r from < r to"), std::string::npos);
    EXPECT_TRUE(ui.statuses().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// The system's temporary folder is `path()` while this lives.
class TempFolder {
 public:
  // Creates "tmp" under the current folder and points TMPDIR at it. The destructor puts back the
  // earlier value, or unsets TMPDIR when there was none.
  TempFolder() : path_(std::filesystem::current_path() / "tmp") {
    std::filesystem::create_directory(path_);
    const char* old = std::getenv("TMPDIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TMPDIR", path_.c_str(), 1);
  }
  ~TempFolder() {
    if (had_) {
      setenv("TMPDIR", old_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  // Records whether TMPDIR was set, so the destructor knows whether to restore old_ or unset the
  // variable.
  bool had_ = false;
  std::string old_;
};

TEST(EstimateRSupport, RunsOnDataWithMissingCells) {
  ScratchDir work;
  TempFolder temp;
  // Runs inside a separate "run" folder, because TempFolder's "tmp" sits in the scratch folder and
  // would otherwise make it non-empty.
  std::filesystem::create_directory("run");
  std::filesystem::current_path("run");
  const std::filesystem::path dir = std::filesystem::current_path();
  Program p;
  ScriptedUi ui;
  // '?' cells mark missing data in five individuals over eight loci.
  SetData(p, {"110010?1", "1?0011?1", "0111?000", "01?1100?", "10101?11"});
  p.settings.RFrom = 1;
  p.settings.RTo = 1000;
  p.settings.TR = 5;
  p.settings.RPrecisionDigits = 1;
  RunMenu(p, ui, {"Replicate Analyses", "Estimate R-support"});
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Estimating R support... Still expermental"});
  ASSERT_GE(ui.messages().size(), 4u);
  EXPECT_EQ(ui.messages()[1].text, "Starting R value analysis from 1 to 1000");
  EXPECT_EQ(ui.messages().back().caption, "Rx-consensus");
  EXPECT_EQ(ui.messages().back().text.back(), ';');
  EXPECT_NE(ui.LastMessage("finished").find("Trees proposed: "), std::string::npos);
  EXPECT_EQ(p.settings.JC, 100u);
  // The scratch files lived in a private folder, gone with the run.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(EstimateRSupport, ACancelledSeriesStopsTheAnalysis) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"110010?1", "1?0011?1", "0111?000", "01?1100?", "10101?11"});
  p.settings.TR = 5;
  // One thread, with cancellation at the second progress step.
  p.settings.ReplicateThreads = 1;
  ui.CancelProgressAt(2);
  TempFolder temp;
  RunMenu(p, ui, {"Replicate Analyses", "Estimate R-support"});
  EXPECT_EQ(ui.statuses().back(), "R-support analysis stopped.");
  // A stopped run shows no "finished" message, and its scratch folder must still be removed.
  EXPECT_EQ(ui.LastMessage("finished"), "");
  EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "the scratch folder is gone";
}

TEST(EstimateRSupport, FilesOfTheScratchNamesInTheWorkingFolderAreLeftAlone) {
  // A pipe without a writer would block a run that opened it; a link would send its writes
  // elsewhere.
  ScratchDir dir;
  TempFolder temp;
  // The FIFO must remain a FIFO and the link's target must keep "kept", so the run must not have
  // opened either name in the working folder.
  ASSERT_EQ(mkfifo("$$$1.ph", 0600), 0);
  WriteFile("victim", "kept");
  std::filesystem::create_symlink("victim", "$$$2.ph");
  Program p;
  ScriptedUi ui;
  SetData(p, {"110010?1", "1?0011?1", "0111?000", "01?1100?", "10101?11"});
  p.settings.RTo = 100;
  p.settings.TR = 3;
  RunMenu(p, ui, {"Replicate Analyses", "Estimate R-support"});
  EXPECT_EQ(ui.messages().back().caption, "Rx-consensus");
  EXPECT_EQ(ReadFile("victim"), "kept");
  EXPECT_TRUE(std::filesystem::is_fifo("$$$1.ph"));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(EstimateRSupport, AFolderThatCannotBeMadeIsReportedWithTheSystemText) {
  ScratchDir dir;
  TempFolder temp;
  // TMPDIR now names a missing folder. The error must carry the system's text for ENOENT, and
  // nothing may appear in the working folder.
  std::filesystem::remove(temp.path());
  Program p;
  ScriptedUi ui;
  SetData(p, {"1100", "1010", "0111"});
  RunMenu(p, ui, {"Replicate Analyses", "Estimate R-support"});
  EXPECT_NE(ui.LastMessage("Error").find(std::strerror(ENOENT)), std::string::npos)
      << ui.LastMessage("Error");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PrivateFolder, AnInterruptThatEndsVelkBatchRemovesIt) {
  ScratchDir dir;
  TempFolder temp;
  // The child process builds a private folder, writes a file into it and installs the handler. The
  // first SIGINT asks for cancellation and the second ends the process. _exit(3) is reached only
  // if the signals do not kill it, and then WIFSIGNALED fails in the parent.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrivateFolder folder("velk-test", {"a.ph", "b.ph"});
    WriteFile(folder.File("a.ph"), "scratch");
    InstallInterruptHandler();
    raise(SIGINT);  // asks the running command to cancel
    raise(SIGINT);  // ends the program
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  // Dying by SIGINT must still leave the temporary folder empty.
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(PrivateFolder, TerminationRemovesIt) {
  ScratchDir dir;
  TempFolder temp;
  // As above, but a single SIGTERM must end the child and remove its folder.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrivateFolder folder("velk-test", {"a.ph"});
    WriteFile(folder.File("a.ph"), "scratch");
    RemovePrivateFolderOnTermination();
    raise(SIGTERM);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

// Settings and the analysis through velk-batch, on the example data.
TEST(EstimateRSupport, ThroughTheBatchRunner) {
  ScratchDir dir;
  // The fields set r from 1 to 100, so the status reads "r: 1-100". "-" makes BatchMain read the
  // script from the stream, and seed 3 fixes its random choices.
  std::istringstream in("load " VELK_EXAMPLES
                        "/example.txt\n"
                        "set TR 4\n"
                        "fields MaskEdit3=1 MaskEdit4=100 MaskEdit5=1\n"
                        "run Options > MR Consensus And R-Support Settings\n"
                        "run Replicate Analyses > Estimate R-support\n");
  std::ostringstream out, err;
  const int status = BatchMain({"--seed", "3", "-"}, in, out, err);
  EXPECT_LE(status, 1) << err.str();  // 1: the analysis may report inconsistent trees
  EXPECT_NE(out.str().find("MR-Thresh=70%. R: MR-Thresh=100%. Rx-Thresh= 1000000. r: 1-100. "
                           "Acc. 2 digits. OIT= on. OCT= on. SIT >= 50.00 % JC.\n"
                           "Estimating R support... Still expermental\n"),
            std::string::npos);
  EXPECT_NE(err.str().find("[] Starting R value analysis from 1 to 100 -> OK"), std::string::npos);
  EXPECT_NE(err.str().find("[finished] Trees proposed: "), std::string::npos);
  EXPECT_NE(err.str().find("[Rx-consensus] ("), std::string::npos);
  // No scratch file of the run's naming is left in the working folder.
  EXPECT_FALSE(std::filesystem::exists("$$$3.ph"));
}

}  // namespace
}  // namespace velk
