// The NUL byte at the end of a tree line: written by default, left out when switched off in
// "Tree Line &Ending..." or by `set TreeLineNul false`, and read back either way.
#include <gtest/gtest.h>

#include "app/batch/scripted_ui.h"
#include "app/settings_table.h"
#include "export_test_util.h"
#include "trees/newick.h"

namespace velk {
namespace {

using namespace velk::testing;

// Builds three named individuals, runs Standard Similarity and then multifurcating UPGMA through
// the scripted menus, and returns the raw bytes of the tree file that the settings name.
std::string UPGMATreeFile(Program& p) {
  SetNamedData(p, {{"a", "1100"}, {"b", "1101"}, {"c", "0011"}});
  ScriptedUi ui;
  RunMenu(p, ui, {"Analysis", "Standard Similarity"});
  RunMenu(p, ui, {"Trees", "UPGMA (multifurcating)"});
  // EXPECT rather than ASSERT, since gtest's fatal assertions only compile in functions returning
  // void; a failure here is reported, and the file is still read.
  EXPECT_TRUE(ErrorsShown(ui).empty()) << ::testing::PrintToString(ErrorsShown(ui));
  return ReadFile(p.settings.TreeFileName);
}

TEST(TreeLines, EndWithNulUnlessSwitchedOff) {
  for (const bool nul : {true, false}) {
    ScratchDir dir;
    // A new Program for each pass, so the setting of the true pass cannot carry into the false
    // pass.
    Program p;
    ASSERT_EQ(SetSetting(p, "TreeLineNul", nul ? "true" : "false"), SetResult::Ok);
    const std::string file = UPGMATreeFile(p);
    // The length 4 is needed because the const char* constructor stops at the NUL and would give
    // ";" alone.
    const std::string end = nul ? std::string(";\0\r\n", 4) : std::string(";\r\n");
    // Keeps the substr below from being given a start that wraps around when the file is shorter
    // than the ending.
    ASSERT_GE(file.size(), end.size());
    EXPECT_EQ(file.substr(file.size() - end.size()), end) << "nul " << nul;
    EXPECT_EQ(file.find('\0') != std::string::npos, nul);
    const auto trees = ReadTreeFile(p.settings.TreeFileName);
    ASSERT_EQ(trees.size(), 1u);
    // The tree read back must equal the text up to and including the first ';', so the reader
    // drops the NUL and CR LF either way.
    EXPECT_EQ(trees[0], file.substr(0, file.find(';') + 1)) << "read back alike";
  }
}

TEST(TreeLines, TheOptionsDialogSetsAndKeepsTheSetting) {
  Program p;
  EXPECT_TRUE(p.settings.TreeLineNul) << "the classic format by default";
  ScriptedUi ui;
  ui.QueueFields({{"CheckBox1", "false"}});
  RunMenu(p, ui, {"Options", "Tree Line Ending..."});
  EXPECT_FALSE(p.settings.TreeLineNul);
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Tree lines end with a NUL byte: false"});

  ScriptedUi cancelled;
  cancelled.QueueFields({{"CheckBox1", "true"}});
  // The field is queued but Cancel answers the dialog, so the unchecked-to-checked edit must
  // neither reach the settings nor print a status.
  cancelled.QueueAnswer(Answer::Cancel);
  RunMenu(p, cancelled, {"Options", "Tree Line Ending..."});
  EXPECT_FALSE(p.settings.TreeLineNul) << "Cancel changes nothing";
  EXPECT_TRUE(cancelled.statuses().empty());
}

}  // namespace
}  // namespace velk
