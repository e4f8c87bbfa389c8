// The batch runner's language: each instruction, the defaults, exit statuses and line errors.
#include "app/batch/batch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "app/batch/scripted_ui.h"
#include "app/program.h"
#include "test_support.h"
#include "util/threads.h"

namespace velk {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Everything one BatchMain call leaves: its exit status and the whole text written to each stream.
struct BatchRun {
  int status;
  std::string out;
  std::string err;
};

// With the default argument "-", BatchMain reads the script from the stream in, so a test can pass
// the script as text.
BatchRun Batch(const std::string& script, std::vector<std::string> args = {"-"}) {
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = BatchMain(args, in, out, err);
  return {status, out.str(), err.str()};
}

TEST(Batch, LogAnalysisNameAndAboutLeaveTheExpectedLog) {
  ScratchDir dir;
  const BatchRun r = Batch(
      "# a comment, then a blank line\n"
      "\n"
      "run File > Turn log on\n"
      "run File > Select File Names > Select Analysis Output File\n"
      "run Help > About\n"
      "run File > Exit\n"
      "run Help > About\n");  // not reached: Exit ends the script
  EXPECT_EQ(r.status, 0) << r.err;
  // Turn log on writes velklog1.txt in the scratch directory; its lines end in CR LF, so getline
  // leaves the \r on each.
  const std::string log = ReadFile("velklog1.txt");
  std::istringstream lines(log);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  // Four lines: the start, then one per command run while logging; the About after Exit adds none.
  ASSERT_EQ(got.size(), 4u) << log;
  EXPECT_EQ(got[0].rfind("Started Logging on ", 0), 0u);
  EXPECT_EQ(got[1], "Analysis Output File set to analysis.txt\r");
  EXPECT_EQ(got[2], "Displaying About Box\r");
  EXPECT_EQ(got[3], "Exiting program. Bye bye!\r");
  // Status texts on standard output, boxes on standard error.
  EXPECT_NE(r.out.find("This is a DEVELOPMENT SNAPSHOT"), std::string::npos);
  EXPECT_NE(r.out.find("\nDisplaying About Box\n"), std::string::npos);
  // Boxes are written as "[caption] text -> answer"; rfind at position 0 requires the About box to
  // be the first thing on the error stream.
  EXPECT_EQ(r.err.rfind("[About this program] VELK - Velkmark 1.03dev3L / ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(" -> OK\n"), std::string::npos);
}

TEST(Batch, SetChooseAndAnswerReachTheCommands) {
  ScratchDir dir;
  // An existing log makes the program ask whether to append, so the queued No must rewrite the
  // file and "old" must be gone.
  WriteFile("mylog.txt", "old\r\n");
  const BatchRun r = Batch(
      "set LogFileName mylog.txt\n"
      "answer No\n"  // rewrite the existing log
      "run File > Turn log on\n"
      "choose trees out.ph\n"
      "run File > Select File Names > Select Tree Output File\n"
      "choose -\n"
      "run File > Select File Names > Select Tree Output File\n"
      "run File > Turn log off\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string log = ReadFile("mylog.txt");
  EXPECT_EQ(log.find("old"), std::string::npos);
  EXPECT_NE(log.find("Tree Output File set to trees out.ph\r\n"), std::string::npos) << log;
  // After choose -, the second selection adds no second line naming trees out.ph: a search past
  // the first hit finds nothing.
  EXPECT_EQ(log.find("set to trees out.ph", log.find("set to trees out.ph") + 1),
            std::string::npos);
  // Line breaks of a box text appear as " / ", so the empty lines around the file name give " /  /
  // ".
  EXPECT_NE(r.err.find("[Output file exists] File already exists. /  / mylog.txt /  / Append data "
                       "to file rather than rewriting file? -> No"),
            std::string::npos)
      << r.err;
}

TEST(Batch, AnErrorBoxGivesExitStatusOneAndTheScriptGoesOn) {
  ScratchDir dir;
  const BatchRun r = Batch(
      "run Help > Help\n"  // no velkhelp.pdf here
      "run Help > About\n");
  // An error box sets status 1 but does not stop the script: the About after it still runs.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("[Error] The user guide velkhelp.pdf was not found."), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("Displaying About Box"), std::string::npos);
}

TEST(Batch, UnreadableLinesStopWithStatusTwoAndTheirNumber) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"frobnicate", "unknown instruction: frobnicate"},
      {"set NoSuchSetting 1", "unknown setting: NoSuchSetting"},
      {"set IndivInColumns maybe", "value of the wrong form for IndivInColumns"},
      {"set PresenceSymbol ab", "value of the wrong form for PresenceSymbol"},
      {"set SH many", "value of the wrong form for SH"},
      {"set JC", "set needs a name and a value"},
      {"answer Maybe", "unknown answer: Maybe"},
      {"answer", "answer needs at least one word"},
      {"choose", "choose needs a file name"},
      {"fields Edit1", "expected NAME=VALUE"},
      {"run File > Frobnicate", "unknown command: File > Frobnicate"},
      {"run File >", "empty caption"},
      {"run", "run needs a menu path"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const BatchRun r =
        Batch(std::string("run Help > About\n\n") + c.line + "\nrun File > Turn log on\n");
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_NE(r.err.find("velk-batch: line 3: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The line before ran, nothing after it did.
    EXPECT_NE(r.out.find("Displaying About Box"), std::string::npos) << c.line;
    // Turn log on after the bad line would print Started Logging; its absence shows the script
    // stopped there.
    EXPECT_EQ(r.out.find("Started Logging"), std::string::npos) << c.line;
  }
}

// A form with every kind of control.
struct AllControls : Form {
  // Starting values the checks compare with: Edit1 stays "a" on a form no queued field reaches.
  std::string Edit1 = "a", Edit2 = "1", Edit3 = "12";
  bool CheckBox1 = false;
  int RadioGroup1 = 0, ComboBox1 = 0;
  std::vector<bool> CheckListBox1 = {false, false, false};
  std::string Caption() const override { return "All controls"; }
  void Visit(FormVisitor& v) override {
    v.Label("Label1", "text");
    v.Edit("Edit1", "free", Edit1);
    // The Char and Digits kinds decide which values ApplyFields takes, as the refusal of "ab" for
    // Edit2 and "1a" for Edit3 below shows.
    v.Edit("Edit2", "symbol", Edit2, EditKind::Char);
    v.Edit("Edit3", "digits", Edit3, EditKind::Digits, 2);
    v.Check("CheckBox1", "tick", CheckBox1);
    v.Radio("RadioGroup1", "radio", {"&columns", "rows"}, RadioGroup1);
    v.Combo("ComboBox1", "combo", {"2", "e", "10"}, ComboBox1);
    v.CheckList("CheckListBox1", "list", {"x", "y", "z"}, CheckListBox1);
  }
};

TEST(Fields, SetControlsByNameAndRefuseValuesOfTheWrongForm) {
  AllControls f;
  // An empty string from ApplyFields means every pair was taken.
  EXPECT_EQ(ApplyFields(f, {{"Edit1", "hello"},
                            {"Edit2", "+"},
                            {"Edit3", "7"},
                            {"CheckBox1", "true"},
                            {"RadioGroup1", "rows"},
                            {"ComboBox1", "2"},
                            {"CheckListBox1", "101"}}),
            "");
  // ReadFields gives a radio group's index rather than the caption it was set by, a combo box's
  // item text, and a check list as one 0 or 1 per item in order.
  EXPECT_EQ(ReadFields(f),
            (std::vector<std::pair<std::string, std::string>>{{"Edit1", "hello"},
                                                              {"Edit2", "+"},
                                                              {"Edit3", "7"},
                                                              {"CheckBox1", "true"},
                                                              {"RadioGroup1", "1"},
                                                              {"ComboBox1", "2"},
                                                              {"CheckListBox1", "101"}}));
  EXPECT_EQ(ApplyFields(f, {{"RadioGroup1", "columns"}}), "");  // caption without its "&"
  EXPECT_EQ(f.RadioGroup1, 0);

  // Refused: "yes" for a check box, "5" for the radio group, "pi" for the combo box, two digits
  // for three list items, an unknown name and a label.
  const std::pair<const char*, const char*> bad[] = {
      {"Edit2", "ab"},     {"Edit3", "1a"},         {"CheckBox1", "yes"}, {"RadioGroup1", "5"},
      {"ComboBox1", "pi"}, {"CheckListBox1", "10"}, {"Edit9", "x"},       {"Label1", "x"},
  };
  for (const auto& [name, value] : bad)
    EXPECT_NE(ApplyFields(f, {{name, value}}), "") << name << "=" << value;
}

// A radio group or combo box item may be named by an unambiguous start of its caption (exact
// letter case first, then any); a start that fits several items, or none, is refused.
TEST(Fields, AnItemByTheStartOfItsCaption) {
  struct Items : Form {
    int RadioGroup1 = 0;
    std::string Caption() const override { return "Items"; }
    void Visit(FormVisitor& v) override {
      v.Radio("RadioGroup1", "", {"Jaccard", "Dice; S\u00f8rensen", "SMC (Simple)", "smc lower"},
              RadioGroup1);
    }
  } f;
  // "SMC" fits item 2 in exact case though "smc lower" also begins so ignoring case; "smc" then
  // picks item 3; "Sm" fits no item exactly and two ignoring case, so it is refused; "D" fits only
  // Dice.
  const struct {
    const char* value;
    int index;  // -1: refused
  } cases[] = {
      {"Dice", 1}, {"Dice; S\u00f8rensen", 1},
      {"jac", 0},  {"SMC", 2},
      {"smc", 3},  {"Sm", -1},
      {"D", 1},    {"x", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    // Each case starts from the same index, so an accepted value is seen to set the index itself.
    f.RadioGroup1 = 0;
    const std::string error = ApplyFields(f, {{"RadioGroup1", c.value}});
    if (c.index < 0) {
      EXPECT_NE(error, "") << c.value;
    } else {
      EXPECT_EQ(error, "") << c.value;
      EXPECT_EQ(f.RadioGroup1, c.index) << c.value;
    }
  }
  // The refusal counts the items that fit: for "Sm" both SMC captions.
  EXPECT_EQ(ApplyFields(f, {{"RadioGroup1", "Sm"}}),
            "value of the wrong form for RadioGroup1: Sm (2 items begin so)");
}

// The guide's line "fields RadioGroup1=Dice" runs, and a value with blanks is written in double
// quotes; an unclosed quote stops the script.
TEST(Fields, ScriptLinesWithCaptionStartsAndQuotes) {
  testing::ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // Dice is item 1 of the coefficient dialog's radio group, and the command stores that index in
  // SimilarityCoefficient.
  const testing::ScriptRun dice = testing::RunScriptText(
      p, ui, "fields RadioGroup1=Dice\nrun Options > Similarity Coefficient Selection\n");
  EXPECT_EQ(dice.status, 0) << dice.err;
  EXPECT_EQ(p.settings.SimilarityCoefficient, 1);
  // Double quotes keep "Nei-Li with R=" with its blank and its = sign as one value; one fields
  // line sets two controls.
  const testing::ScriptRun neili =
      testing::RunScriptText(p, ui,
                             "fields RadioGroup1=\"Nei-Li with R=\" Edit1=\"2.5\"\n"
                             "run Options > Similarity Coefficient Selection\n");
  EXPECT_EQ(neili.status, 0) << neili.err;
  EXPECT_EQ(p.settings.SimilarityCoefficient, 3);
  EXPECT_EQ(p.settings.NeiLi_R, 2.5);
  const testing::ScriptRun unclosed = testing::RunScriptText(p, ui, "fields Edit1=\"two words\n");
  EXPECT_EQ(unclosed.status, 2);
  EXPECT_NE(unclosed.err.find("line 1: a double quote without its closing one"), std::string::npos)
      << unclosed.err;
}

TEST(Fields, QueuedFieldsFillTheNextFormShown) {
  ScriptedUi ui;
  // Queued fields fill only the next form shown, then are used up.
  ui.QueueFields({{"Edit1", "queued"}});
  AllControls first, second;
  EXPECT_TRUE(ui.ShowForm(first));
  EXPECT_TRUE(ui.ShowForm(second));
  EXPECT_EQ(first.Edit1, "queued");
  EXPECT_EQ(second.Edit1, "a");  // used once
  // A queued Cancel makes ShowForm report the form as not accepted.
  ui.QueueAnswer(Answer::Cancel);
  EXPECT_FALSE(ui.ShowForm(first));
  // An unknown name does not throw; ShowForm keeps the text in field_error.
  ui.QueueFields({{"Nope", "1"}});
  ui.ShowForm(first);
  EXPECT_NE(ui.field_error().find("Nope"), std::string::npos);
}

TEST(Batch, ArgumentsSeedAndScriptFile) {
  ScratchDir dir;
  WriteFile("script.velk", "run Help > About\r\n");  // CR LF scripts are read too
  BatchRun r = Batch("", {"--seed", "42", "script.velk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Displaying About Box"), std::string::npos);

  // Each is refused with status 2: no script, a seed without a value or with a non-number, two
  // scripts, or a script file that does not exist.
  const std::vector<std::vector<std::string>> bad = {
      {}, {"--seed"}, {"--seed", "x", "-"}, {"a", "b"}, {"missing.velk"}};
  for (const auto& args : bad) EXPECT_EQ(Batch("", args).status, 2);
}

// The thread count changes how fast, never what is written: the example's matrices and trees
// are the same bytes on one thread and on three.
TEST(Batch, ThreadCountLeavesTheFilesAlone) {
  const testing::DefaultThreadsGuard threads_before;  // --threads sets the process's count
  ScratchDir dir;
  WriteFile("example.txt", ReadFile(std::string(VELK_EXAMPLES) + "/example.txt"));
  WriteFile("script.velk",
            "load example.txt\n"
            "set AnalysisFileName a.txt\nset TreeFileName t.ph\n"
            "run Analysis > Standard Similarity\nrun Trees > UPGMA (multifurcating)\n"
            "run Analysis > Minimum Similarity\nrun Trees > UPGMA (multifurcating)\n");
  std::string analysis, trees;
  // The pass on one thread records the files; the pass on three must give the same bytes.
  for (const char* threads : {"1", "3"}) {
    // Removed first so each pass writes its own files rather than leaving the previous pass's to
    // be read.
    std::remove("a.txt");
    std::remove("t.ph");
    const BatchRun r = Batch("", {"--threads", threads, "script.velk"});
    ASSERT_EQ(r.status, 0) << r.err;
    // threads[0] - '0' turns "1" or "3" into the count --threads must have set.
    EXPECT_EQ(DefaultThreads(), static_cast<unsigned>(threads[0] - '0'));
    if (analysis.empty()) {
      analysis = ReadFile("a.txt");
      trees = ReadFile("t.ph");
      // More than a thousand bytes shows the analyses really ran.
      EXPECT_GT(analysis.size(), 1000u);
    } else {
      EXPECT_EQ(ReadFile("a.txt"), analysis);
      EXPECT_EQ(ReadFile("t.ph"), trees);
    }
  }
  // Refused: --threads with no value, with zero, or with trailing letters.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--threads"}, {"--threads", "0", "-"}, {"--threads", "2x", "-"}})
    EXPECT_EQ(Batch("", args).status, 2);
}

TEST(Batch, SeedMakesRandomDrawsRepeatable) {
  Program a, b;
  // Two programs seeded alike must draw the same sequences, and UniformReal stays in [0, 1).
  a.rng.Seed(7);
  b.rng.Seed(7);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(a.rng.UniformInt(1000), b.rng.UniformInt(1000));
  for (int k = 0; k < 5; ++k) {
    const double x = a.rng.UniformReal();
    EXPECT_EQ(x, b.rng.UniformReal());
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
}

TEST(ScriptedUiDefaults, WhatNothingQueuedAnswers) {
  ScriptedUi ui;
  // With nothing queued a Yes/No box answers Yes, a save dialog keeps its initial name, and an
  // open dialog returns nothing.
  EXPECT_EQ(ui.Message("q", "c", Buttons::YesNo, std::nullopt), Answer::Yes);
  EXPECT_EQ(ui.Message("q", "c", Buttons::OK, std::nullopt), Answer::OK);
  FileDialogRequest save;
  save.save = true;
  save.initial_name = "analysis.txt";
  EXPECT_EQ(ui.FileDialog(save), std::optional<std::string>("analysis.txt"));
  FileDialogRequest open;
  open.initial_name = "data.txt";
  EXPECT_EQ(ui.FileDialog(open), std::nullopt);
  // A queued answer that does not fit the box is used up and the default taken.
  ui.QueueAnswer(Answer::No);
  EXPECT_EQ(ui.Message("q", "c", Buttons::OK, std::nullopt), Answer::OK);
  EXPECT_FALSE(ui.error_shown());
  // error_shown is set by a box with caption "Error", whatever its text.
  ui.Message("bad", "Error", Buttons::OK, std::nullopt);
  EXPECT_TRUE(ui.error_shown());
}

}  // namespace
}  // namespace velk
