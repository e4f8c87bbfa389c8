// "&Arlequin Project", "&GenePop" and "&Structure": the worked files, the encodings of each
// answer, the ploidy question asked again, and the refusals.
#include <gtest/gtest.h>

#include "app/askvalue.h"
#include "app/batch/scripted_ui.h"
#include "export_test_util.h"

namespace velk {
namespace {

using namespace velk::testing;

// Two individuals and three loci; A's third cell is missing.
void AB(Program& p) { SetNamedData(p, {{"A", "10?"}, {"B", "001"}}); }

TEST(GenePop, BothAbsenceEncodings) {
  // A presence is written 0100 and a missing cell 0000. An absence is 0202, or 0200 when the
  // question is answered Yes. Worked: A "10?" gives 0100, the absence code and 0000.
  const std::pair<Answer, const char*> cases[] = {{Answer::No, "0202"}, {Answer::Yes, "0200"}};
  for (const auto& [answer, absent] : cases) {
    ScratchDir dir;
    Program p;
    AB(p);
    ScriptedUi ui;
    ui.QueueFile("g.txt");
    // The single answer is the absence question; the file name comes from the queue.
    ui.QueueAnswer(answer);
    RunMenu(p, ui, {"File", "Export", "GenePop"});
    const std::string a = absent;
    EXPECT_EQ(ReadFile("g.txt"),
              Lines({"VELK exported data", "L1, L2, L3", "POP", "A, 0100 " + a + " 0000 ",
                     "B, " + a + " " + a + " 0100 "}));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Should absences be encoded as 0/? rather than 0/0 ?");
    EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Data exported to GenePop file g.txt"});
    EXPECT_EQ(ui.file_requests()[0].initial_name, "export_genepop.txt");
    EXPECT_EQ(ui.file_requests()[0].filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
  }
}

struct StructureCase {
  std::string ploidy;
  Answer absence;  // unused with ploidy 1
  std::string a, b;
};

TEST(Structure, CodesForEachPloidyAndAbsenceEncoding) {
  // With n copies a presence is 1 followed by n-1 values of -9, and a missing cell is n values of
  // -9. An absence is 2 followed by -9s (Yes) or 2 repeated n times (No). Ploidy 1 writes 1, 2 and
  // -9 and asks nothing.
  const StructureCase cases[] = {
      {"2", Answer::Yes, "A 1 -9 2 -9 -9 -9 ", "B 2 -9 2 -9 1 -9 "},
      {"2", Answer::No, "A 1 -9 2 2 -9 -9 ", "B 2 2 2 2 1 -9 "},
      {"1", Answer::Yes, "A 1 2 -9 ", "B 2 2 1 "},
      {"3", Answer::No, "A 1 -9 -9 2 2 2 -9 -9 -9 ", "B 2 2 2 2 2 2 1 -9 -9 "},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Program p;
    AB(p);
    ScriptedUi ui;
    ui.QueueFile("s.txt");
    ui.QueueFields({{"Edit1", c.ploidy}});
    // The absence question is asked only when the ploidy is not 1, so no answer is queued for that
    // case.
    if (c.ploidy != "1") ui.QueueAnswer(c.absence);
    RunMenu(p, ui, {"File", "Export", "Structure"});
    EXPECT_EQ(ReadFile("s.txt"), Lines({"L1 L2 L3 ", c.a, c.b})) << "ploidy " << c.ploidy;
    EXPECT_EQ(ui.messages().size(), c.ploidy == "1" ? 0u : 1u) << "ploidy " << c.ploidy;
    EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Data exported to structure file s.txt"});
  }
}

// Shows the question box and records what it showed each time, answering from a list.
class PloidyUi : public ScriptedUi {
 public:
  // One reply for each time the box is shown, taken in order.
  std::vector<std::string> replies;
  // When set, the box showing the last reply is cancelled even though its text was entered.
  bool cancel_last = false;
  // The error label and the field's text as each showing found them.
  std::vector<std::pair<std::string, std::string>> shown;  // error line, value shown
  bool ShowForm(Form& form) override {
    // The reference cast throws if any form but the question box is shown, so this UI only serves
    // the ploidy box.
    auto& box = dynamic_cast<QBoxForm&>(form);
    EXPECT_EQ(box.caption, "Export to Structure");
    EXPECT_EQ(box.Label1, "What is the ploidy level for your data?");
    EXPECT_EQ(box.Label3, "");
    // The box is recorded before its text changes, so each entry shows what the user saw: the
    // default, or the rejected text left in place.
    shown.emplace_back(box.Label2, box.Edit1);
    const size_t k = shown.size() - 1;
    // Once the replies run out, the box is cancelled.
    if (k >= replies.size()) return false;
    box.Edit1 = replies[k];
    return !(cancel_last && k + 1 == replies.size());
  }
};

TEST(Structure, ABadPloidyIsAskedAgainWithTheTextAsLeft) {
  ScratchDir dir;
  Program p;
  AB(p);
  PloidyUi ui;
  // 0 and 300 fall outside 1 to 255 and "abc" is no number, so each is shown back with the error.
  // " 1 " is accepted despite its blanks, so there is no fifth showing.
  ui.replies = {"0", "300", "abc", " 1 "};
  ui.QueueFile("s.txt");
  RunMenu(p, ui, {"File", "Export", "Structure"});
  const std::string err = "Error: Expecting a number (1-255) !!!";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"", "2"}, {err, "0"}, {err, "300"}, {err, "abc"}};
  EXPECT_EQ(ui.shown, expected);
  // The accepted ploidy 1 gives the same file as the ploidy 1 case above.
  EXPECT_EQ(ReadFile("s.txt"), Lines({"L1 L2 L3 ", "A 1 2 -9 ", "B 2 2 1 "}));
}

TEST(Structure, CancellingTheQuestionBoxWritesNothing) {
  ScratchDir dir;
  WriteFile("s.txt", "earlier");
  Program p;
  AB(p);
  PloidyUi ui;
  // "x" is rejected and shown again; "4" is typed into the second box, which is then cancelled.
  ui.replies = {"x", "4"};
  ui.cancel_last = true;
  ui.QueueFile("s.txt");
  RunMenu(p, ui, {"File", "Export", "Structure"});
  EXPECT_EQ(ui.shown.size(), 2u);
  // Cancelling leaves the earlier file as it was, and the absence question is never reached.
  EXPECT_EQ(ReadFile("s.txt"), "earlier");
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.statuses().empty());
}

TEST(Structure, GroupsAsPopulationNumbers) {
  ScratchDir dir;
  Program p;
  SetNamedData(p, {{"x", "1"}, {"y", "0"}, {"z", "?"}});
  // x is in no group, y is in both G2 and G3, and z is only in G1.
  SetGroups(p, {{"AllData/G1", {"z"}}, {"AllData/G2", {"y"}}, {"AllData/G3", {"y"}}});
  // The same Program and directory serve both answers; each run rewrites s.txt.
  for (Answer groups : {Answer::Yes, Answer::No}) {
    ScriptedUi ui;
    ui.QueueFile("s.txt");
    ui.QueueFields({{"Edit1", "1"}});
    ui.QueueAnswer(groups);
    RunMenu(p, ui, {"File", "Export", "Structure"});
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              "You have groups defined. Should they be encoded as population information for "
              "use in structure?");
    // With Yes, each row gains a population number after the name: 0 for x (no group), 2 for y
    // (G2's number, not G3's) and 1 for z. Ploidy 1 keeps the cells as 1, 2 and -9.
    EXPECT_EQ(ReadFile("s.txt"), groups == Answer::Yes
                                     ? Lines({"L1 ", "x 0 1 ", "y 2 2 ", "z 1 -9 "})
                                     : Lines({"L1 ", "x 1 ", "y 2 ", "z -9 "}));
  }
}

void TwoSamples(Program& p) {
  SetNamedData(p, {{"a", "10"}, {"b", "0?"}, {"c", "11"}});
  SetGroups(p, {{"AllData/A", {"a", "b"}}, {"AllData/B", {"c"}}});
}

// Every individual is listed with its cells in HaplList. Tests with a different sample count
// replace the NbSamples line at index 2.
const std::vector<std::string> kArlequinHead = {
    "[Profile]",
    " Title=\"VELK Data\"",
    " NbSamples=2",
    " GenotypicData=0",
    " DataType=RFLP",
    " LocusSeparator=NONE",
    " MissingData=\"?\"",
    " CompDistMatrix=1",
    "",
    "[Data]",
    " [[HaplotypeDefinition]]",
    "  HaplListName=\"List of fingerprint phenotypes\"",
    "  HaplList={",
    "  a 1 0 ",
    "  b 0 ? ",
    "  c 1 1 ",
    "  }",
    "",
    " [[Samples]]",
    "",
};

// With one level, each group is a sample, each member is listed with a count of 1, and a single
// Structure group holds every sample.
TEST(Arlequin, TwoLevels) {
  ScratchDir dir;
  Program p;
  TwoSamples(p);
  ScriptedUi ui;
  ui.QueueFile("e.arp");
  RunMenu(p, ui, {"File", "Export", "Arlequin Project"});
  std::vector<std::string> lines = kArlequinHead;
  for (const char* l : {"  SampleName=\"A\"",
                        "  SampleSize=2",
                        "  SampleData={",
                        "  a 1",
                        "  b 1",
                        "  }",
                        "",
                        "  SampleName=\"B\"",
                        "  SampleSize=1",
                        "  SampleData={",
                        "  c 1",
                        "  }",
                        "",
                        " [[Structure]]",
                        "  StructureName=\"AllData\"",
                        "  NbGroups=1",
                        "  Group={",
                        "  \"A\"",
                        "  \"B\"",
                        "  }",
                        ""})
    lines.push_back(l);
  EXPECT_EQ(ReadFile("e.arp"), Lines(lines));
  // No question is asked when there is only one level below AllData.
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Exported Arlequin Project file e.arp"});
  EXPECT_EQ(ui.file_requests()[0].title, "Select File To Export Arlequin Data To...");
  EXPECT_EQ(ui.file_requests()[0].filter,
            "Arlequin Project Files (*.arp)|*.arp|All Files (*.*)|*.*");
}

// AllData/A (a, b) with A/x (a) and A/y (b); AllData/A1 (c) with A1/z (c): a name that merely
// begins like another group's does not put its sub-groups below that group.
void ThreeLevels(Program& p) {
  SetNamedData(p, {{"a", "10"}, {"b", "0?"}, {"c", "11"}});
  // x and y sit under A; z sits under A1 even though "AllData/A1" begins with "AllData/A".
  SetGroups(p, {{"AllData/A", {"a", "b"}},
                {"AllData/A/x", {"a"}},
                {"AllData/A/y", {"b"}},
                {"AllData/A1", {"c"}},
                {"AllData/A1/z", {"c"}}});
}

TEST(Arlequin, ThreeLevelsAnsweredNoUseTheThirdLevelAsSamples) {
  ScratchDir dir;
  Program p;
  ThreeLevels(p);
  ScriptedUi ui;
  ui.QueueFile("e.arp");
  ui.QueueAnswer(Answer::No);
  // No chooses two levels: the third-level groups become samples and the second-level groups
  // become Structure groups.
  RunMenu(p, ui, {"File", "Export", "Arlequin Project"});
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Export to Arlequin");
  EXPECT_EQ(ui.messages()[0].text,
            "Do you wish to the the first level of hierarchical structure only?\r\n"
            "Alternatively, [clicking no], the first two levels will be used.");
  std::vector<std::string> lines = kArlequinHead;
  // Three samples (x, y and z) replace the two in the shared head.
  lines[2] = " NbSamples=3";
  for (const char* l : {"  SampleName=\"x\"",
                        "  SampleSize=1",
                        "  SampleData={",
                        "  a 1",
                        "  }",
                        "",
                        "  SampleName=\"y\"",
                        "  SampleSize=1",
                        "  SampleData={",
                        "  b 1",
                        "  }",
                        "",
                        "  SampleName=\"z\"",
                        "  SampleSize=1",
                        "  SampleData={",
                        "  c 1",
                        "  }",
                        "",
                        " [[Structure]]",
                        "  StructureName=\"AllData\"",
                        "  NbGroups=2",
                        "  Group={",
                        "  \"x\"",
                        "  \"y\"",
                        "  }",
                        "",
                        "  Group={",
                        "  \"z\"",
                        "  }",
                        ""})
    lines.push_back(l);
  EXPECT_EQ(ReadFile("e.arp"), Lines(lines));
}

TEST(Arlequin, ThreeLevelsAnsweredYesUseTheFirstLevel) {
  ScratchDir dir;
  Program p;
  ThreeLevels(p);
  ScriptedUi ui;
  ui.QueueFile("e.arp");
  // Yes keeps the first level: A and A1 are the samples and one Structure group holds both.
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, {"File", "Export", "Arlequin Project"});
  const std::string file = ReadFile("e.arp");
  EXPECT_NE(file.find(" NbSamples=2\r\n"), std::string::npos);
  EXPECT_NE(file.find("  NbGroups=1\r\n  Group={\r\n  \"A\"\r\n  \"A1\"\r\n  }\r\n\r\n"),
            std::string::npos)
      << file;
}

TEST(Arlequin, FourLevelsWarnFirst) {
  ScratchDir dir;
  Program p;
  ThreeLevels(p);
  // A fourth level below A/x.
  p.GroupList.push_back(dsfilterrec{"AllData/A/x/deep", {"a"}, 0, 1});
  ScriptedUi ui;
  ui.QueueFile("e.arp");
  // OK dismisses the warning, and No answers the level question that follows it.
  ui.QueueAnswer(Answer::OK);
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, {"File", "Export", "Arlequin Project"});
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].caption, "Warning");
  EXPECT_EQ(ui.messages()[0].text,
            "Only first 3 levels of your grouping hierarchy can be exported");
  // Nothing below the third level is written.
  EXPECT_EQ(ReadFile("e.arp").find("deep"), std::string::npos);
}

TEST(Arlequin, RefusalsMakeNoFile) {
  // Each case breaks one requirement: groups besides AllData, or individual names.
  const std::pair<void (*)(Program&), const char*> cases[] = {
      {[](Program& p) { p.GroupList.resize(1); },
       "To export an Arlequin Project, you need to have groups defined!"},
      {[](Program& p) { p.data.IndivLabels.clear(); },
       "Cannot write Arlequin Project file: No individual names defined"},
  };
  for (const auto& [prepare, message] : cases) {
    ScratchDir dir;
    Program p;
    TwoSamples(p);
    prepare(p);
    ScriptedUi ui;
    ui.QueueFile("e.arp");
    RunMenu(p, ui, {"File", "Export", "Arlequin Project"});
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, "Error");
    EXPECT_EQ(ui.messages()[0].text, message);
    // A refusal creates no file in the directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << message;
    EXPECT_TRUE(ui.statuses().empty());
  }
}

}  // namespace
}  // namespace velk
