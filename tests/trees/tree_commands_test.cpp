// The "&Trees" commands end to end: menu path, messages, status and the tree file's bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "test_support.h"
#include "trees/newick.h"
#include "trees/upgma.h"

namespace velk {
namespace {

using namespace std::string_literals;
using testing::RunMenu;
using testing::ReadFile;
using testing::ScratchDir;
using testing::SetData;

void RunUPGMA(Program& p, ScriptedUi& ui) { RunMenu(p, ui, {"Trees", "UPGMA (multifurcating)"}); }

// Three individuals A, B, C with similarities giving distances 0.2, 0.6, 0.6.
void SetThree(Program& p, uint8_t coefficient = 0) {
  SetData(p, {"10", "11", "01"});
  p.data.IndivLabels = {"A", "B", "C"};
  SimilarityMatrix s(3);
  const bool distances = coefficient == 3;
  s.At(1, 1) = s.At(2, 2) = s.At(3, 3) = distances ? 0 : 1;
  s.At(2, 1) = distances ? 0.2L : 0.8L;
  s.At(3, 1) = s.At(3, 2) = distances ? 0.6L : 0.4L;
  p.settings.SimilarityCoefficient = coefficient;
  p.sim_slots[0] = s;
  p.MakeSimilarityCurrent(0, distances ? "StdNeiLi" : "StdJaccard");
}

const std::string kThreeTree =
    "(C:0.300000000, (A:0.100000000, B:0.100000000):0.200000000)StdJaccard;\0\r\n"s;

TEST(UPGMACommand, AppendsOneTreeLine) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetThree(p);
  RunUPGMA(p, ui);
  EXPECT_EQ(ReadFile("outtree.ph"), kThreeTree);
  // The second line says what went where.
  EXPECT_EQ(ui.statuses(),
            (std::vector<std::string>{"Building UPGMA tree...",
                                      "UPGMA tree StdJaccard appended to outtree.ph"}));
  EXPECT_TRUE(ui.messages().empty());  // a new file is created without a question
  // The similarity matrix is left as it was.
  EXPECT_EQ(p.CurrentSimilarity()->At(2, 1), 0.8L);
}

TEST(UPGMACommand, AsksBeforeAppendingOrRewriting) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetThree(p);
  p.settings.TreeFileName = "trees.ph";
  RunUPGMA(p, ui);
  ui.QueueAnswer(Answer::Yes);  // append
  RunUPGMA(p, ui);
  EXPECT_EQ(ReadFile("trees.ph"), kThreeTree + kThreeTree);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Output file exists");
  ui.QueueAnswer(Answer::No);  // rewrite
  RunUPGMA(p, ui);
  EXPECT_EQ(ReadFile("trees.ph"), kThreeTree);
  EXPECT_EQ(ui.statuses().back(),
            "UPGMA tree StdJaccard written to trees.ph (the file was emptied first)");
}

TEST(UPGMACommand, NeiLiEntriesAreDistancesAlready) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetThree(p, 3);
  RunUPGMA(p, ui);
  EXPECT_EQ(ReadFile("outtree.ph"),
            "(C:0.300000000, (A:0.100000000, B:0.100000000):0.200000000)StdNeiLi;\0\r\n"s);
}

TEST(UPGMACommand, TheMatrixCoefficientDecidesNotTheSelectionMadeSince) {
  ScratchDir dir;
  for (uint8_t made_with : {0, 3}) {
    Program p;
    ScriptedUi ui;
    SetThree(p, made_with);
    p.settings.SimilarityCoefficient = made_with == 3 ? 0 : 3;  // selected after the matrix
    RunUPGMA(p, ui);
    const std::string tree = ReadFile("outtree.ph");
    EXPECT_EQ(tree.substr(0, tree.find(')')), "(C:0.300000000, (A:0.100000000, B:0.100000000")
        << int(made_with);
    std::filesystem::remove("outtree.ph");
  }
}

TEST(UPGMACommand, RefusesAndWritesNothing) {
  struct Case {
    const char* name;
    void (*setup)(Program&);
    std::string message;  // empty: only check that an error box was shown
  };
  const std::vector<Case> cases = {
      {"no matrix",
       [](Program& p) {
         SetData(p, {"10", "11"});
       },
       "Need to perform Jaccard calculation first."},
      {"matrix of another data set",
       [](Program& p) {
         SetThree(p);
         SetData(p, {"10", "11", "01", "00"});
       },
       ""},
      {"one individual",
       [](Program& p) {
         SetData(p, {"10"});
         p.sim_slots[0] = SimilarityMatrix(1);
         p.MakeSimilarityCurrent(0, "StdJaccard");
       },
       kTooFewForTree},
      {"label the tree text cannot hold",
       [](Program& p) {
         SetThree(p);
         p.data.IndivLabels[1] = "B(2)";
       },
       ""},
      {"no distance below 1000",
       [](Program& p) {
         SetThree(p);
         for (long double& v : p.sim_slots[0].v) v = std::numeric_limits<long double>::quiet_NaN();
       },
       kNothingFoundError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    c.setup(p);
    RunUPGMA(p, ui);
    EXPECT_TRUE(ui.error_shown());
    if (!c.message.empty()) {
      EXPECT_EQ(ui.LastMessage("Error"), c.message);
    }
    EXPECT_FALSE(std::filesystem::exists("outtree.ph"));
  }
}

TEST(UPGMACommand, StaleMatrixMessageNamesTheMismatch) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetThree(p);
  SetData(p, {"10", "11", "01", "00"});
  RunUPGMA(p, ui);
  EXPECT_NE(ui.LastMessage("Error").find("another data set"), std::string::npos);
}

TEST(UPGMACommand, LargeMatrixGivesALineWithEveryLeaf) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  const uint16_t n = 300;
  SetData(p, std::vector<std::string>(n, "1"));
  SimilarityMatrix s(n);
  for (uint16_t i = 1; i <= n; ++i)
    for (uint16_t j = 1; j <= i; ++j) s.At(i, j) = i == j ? 1 : 1.0L / (1 + (i * 7 + j * 13) % 17);
  p.sim_slots[0] = s;
  p.MakeSimilarityCurrent(0, "StdJaccard");
  RunUPGMA(p, ui);
  const std::vector<std::string> trees = ReadTreeFile("outtree.ph");
  ASSERT_EQ(trees.size(), 1u);
  EXPECT_EQ(LeafLabels(trees[0], TreeForm::Plain).size(), n);
}

TEST(UPGMACommand, AfterStandardSimilarityInAScript) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // Jaccard: A-B 2/3, A-C 0, B-C 1/4; distances 1/3, 1, 3/4.
  SetData(p, {"1100", "1110", "0011"});
  p.data.IndivLabels = {"A", "B", "C"};
  std::istringstream script(
      "run Analysis > Standard Similarity\n"
      "run Trees > UPGMA (multifurcating)\n");
  std::ostringstream err;
  EXPECT_EQ(RunScript(p, ui, script, err), 0) << err.str();
  EXPECT_EQ(ReadFile("outtree.ph"),
            "(C:0.437500000, (A:0.166666667, B:0.166666667):0.270833333)StdJaccard;\0\r\n"s);
}

// 138 loci, simple matching: X1 without bands, X2 with bands at loci 1-2, Y1 at 3-7, Y2 at 3, 4,
// 8, 9, 10. X1 and X2 join at 2/138; then Y1-Y2 is 6/138, and so are the means Y1-X and Y2-X
// ((5/138 + 7/138) / 2): one node joins Y1, Y2 and the X pair. An average matrix (here equal
// to the standard one, no data being missing) is no quotient of counts: its ties are equality
// of long doubles, which the rounded means miss.
TEST(UPGMACommand, ATieOfMeansOfQuotientsJoinsInOneNode) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  const auto bands = [](std::initializer_list<int> loci) {
    std::string row(138, '0');
    for (const int l : loci) row[static_cast<size_t>(l - 1)] = '1';
    return row;
  };
  SetData(p, {bands({}), bands({1, 2}), bands({3, 4, 5, 6, 7}), bands({3, 4, 8, 9, 10})});
  p.data.IndivLabels = {"X1", "X2", "Y1", "Y2"};
  p.settings.SimilarityCoefficient = 2;  // SMC
  std::istringstream script(
      "run Analysis > Standard Similarity\n"
      "run Trees > UPGMA (multifurcating)\n"
      "answer Yes\n"  // append to the analysis file
      "run Analysis > Average Similarity\n"
      "answer Yes\n"  // append to the tree file
      "run Trees > UPGMA (multifurcating)\n");
  std::ostringstream err;
  EXPECT_EQ(RunScript(p, ui, script, err), 0) << err.str();
  EXPECT_EQ(ReadFile("outtree.ph"),
            "(Y1:0.021739130, Y2:0.021739130, (X1:0.007246377, X2:0.007246377):0.014492754)"
            "StdSMC;\0\r\n"
            "((Y1:0.021739130, Y2:0.021739130):0.000000000, "
            "(X1:0.007246377, X2:0.007246377):0.014492754)AvgSMC100x;\0\r\n"s);
}

TEST(TestNJCommand, HiddenButRunnableFromAScript) {
  const MenuEntry* e = FindCommand({"Trees", "Test NJ"});
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->hidden);
  ASSERT_NE(e->handler, nullptr);

  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetThree(p);
  std::istringstream script("run Trees > Test NJ\n");
  std::ostringstream err;
  EXPECT_EQ(RunScript(p, ui, script, err), 0) << err.str();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "NJ");
  // sqrt(1 - s): d(A,B) = sqrt(0.2), d(A,C) = d(B,C) = sqrt(0.6).
  const std::string text = ui.messages()[0].text;
  EXPECT_EQ(LeafLabels(text, TreeForm::Plain), (std::vector<str20>{"C", "B", "A"}));
  EXPECT_EQ(text.substr(text.size() - 11), "StdJaccard;");
  EXPECT_FALSE(std::filesystem::exists("outtree.ph"));
}

TEST(TestNJCommand, NeedsAMatrix) {
  Program p;
  ScriptedUi ui;
  SetData(p, {"10", "11"});
  RunMenu(p, ui, {"Trees", "Test NJ"});
  EXPECT_EQ(ui.LastMessage("Error"), "Need to perform Jaccard calculation first.");
}

}  // namespace
}  // namespace velk
