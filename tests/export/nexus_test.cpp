// "&Nexus" and "Hic&kory (Nexus)": the files line by line, the questions in their order, the
// distances block and the refusals that leave no file.
#include <gtest/gtest.h>

#include "app/batch/scripted_ui.h"
#include "export_test_util.h"

namespace velk {
namespace {

using namespace velk::testing;

// The TAXA block shared by the tests below; the final "" leaves an empty line after END;.
const std::string kTaxa = Lines(
    {"#NEXUS", "BEGIN TAXA;", "DIMENSIONS NTAX= 3;", "TAXLABELS", "A", "B", "C", ";", "END;", ""});
// B's missing cell is written '?', the symbol the MISSING= field declares.
const std::string kMatrix = Lines({"MATRIX", "A 1 0 ", "B ? 1 ", "C 0 0 ", ";", "END;", ""});

void ThreeByTwo(Program& p) { SetNamedData(p, {{"A", "10"}, {"B", "?1"}, {"C", "00"}}); }

struct NexusCase {
  // The answer to the block question, then the answer to the data-type question.
  Answer block, type;
  std::string header;
};

TEST(Nexus, TheWorkedFileUnderEachPairOfAnswers) {
  // A DATA block carries NTAX in its DIMENSIONS line, while a CHARACTERS block gives only NCHAR.
  // The type answer changes only DATATYPE=.
  const NexusCase cases[] = {
      {Answer::Yes, Answer::Yes,
       Lines({"BEGIN CHARACTERS;", "DIMENSIONS NCHAR= 2;",
              "FORMAT DATATYPE= STANDARD MISSING= ? INTERLEAVE;"})},
      {Answer::No, Answer::Yes,
       Lines({"BEGIN DATA;", "DIMENSIONS NTAX= 3 NCHAR= 2;",
              "FORMAT DATATYPE= STANDARD MISSING= ? INTERLEAVE;"})},
      {Answer::Yes, Answer::No,
       Lines({"BEGIN CHARACTERS;", "DIMENSIONS NCHAR= 2;",
              "FORMAT DATATYPE= RESTRICTION MISSING= ? INTERLEAVE;"})},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Program p;
    ThreeByTwo(p);
    ScriptedUi ui;
    ui.QueueFile("out.nex");
    // The block question is asked before the type question, so the answers are queued in that
    // order.
    ui.QueueAnswer(c.block);
    ui.QueueAnswer(c.type);
    RunMenu(p, ui, {"File", "Export", "Nexus"});
    EXPECT_EQ(ReadFile("out.nex"), kTaxa + c.header + kMatrix);
    // Only two questions are asked because there is no similarity matrix, so the distance question
    // never comes.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].caption, "Data export");
    EXPECT_EQ(ui.messages()[0].text,
              "Export data as CHARACTERS block? The alternative is a DATA block?");
    EXPECT_EQ(ui.messages()[1].caption, "DataType");
    EXPECT_EQ(ui.messages()[1].text,
              "Set nexus datatype to STANDARD? The alternative is RESTRICTION (not recognised by "
              "PAUP*)?");
    EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Data exported to nexus file out.nex"});
  }
}

TEST(Nexus, TheDialogAndTheUsersSymbols) {
  ScratchDir dir;
  Program p;
  ThreeByTwo(p);
  p.settings.PresenceSymbol = '+';
  p.settings.AbsenceSymbol = '-';
  p.settings.AmbiguitySymbol = 'N';
  ScriptedUi ui;
  RunMenu(p, ui, {"File", "Export", "Nexus"});  // the dialog's default name is taken
  ASSERT_EQ(ui.file_requests().size(), 1u);
  const FileDialogRequest& r = ui.file_requests()[0];
  EXPECT_TRUE(r.save);
  EXPECT_TRUE(r.overwrite_prompt);
  EXPECT_EQ(r.initial_name, "export.nex");
  EXPECT_EQ(r.title, "Select File To Export To...");
  EXPECT_EQ(r.filter, "Nexus Files (*.nex)|*.nex|All Files (*.*)|*.*");
  EXPECT_FALSE(r.initial_dir.empty());
  // The user's three symbols replace 1, 0 and ? both in MISSING= and in the matrix cells.
  const std::string file = ReadFile("export.nex");
  EXPECT_NE(file.find("FORMAT DATATYPE= STANDARD MISSING= N INTERLEAVE;\r\nMATRIX\r\nA + - \r\n"
                      "B N + \r\nC - - \r\n"),
            std::string::npos)
      << file;
}

// Similarities 0.5, 0.25 and 1 between (2,1), (3,1) and (3,2).
void WithSimilarity(Program& p) {
  ThreeByTwo(p);
  // Only the lower triangle and the diagonal are filled, with indices counted from 1.
  SimilarityMatrix m(3);
  m.At(1, 1) = m.At(2, 2) = m.At(3, 3) = 1;
  m.At(2, 1) = 0.5L;
  m.At(3, 1) = 0.25L;
  m.At(3, 2) = 1;
  // Slot 0 becomes the current matrix; the distance question below depends on it being current.
  p.sim_slots[0] = m;
  p.MakeSimilarityCurrent(0, "StdJaccard");
}

TEST(Nexus, DistancesAsOneMinusSAndAsItsRoot) {
  // Worked numbers: with d=1-s, (2,1) gives 1-0.5=0.5, (3,1) gives 0.75 and (3,2) gives 0. With
  // the square root, sqrt(0.5)=0.7071067812 and sqrt(0.75)=0.8660254038. Each value has ten
  // decimals.
  const std::pair<Answer, std::vector<std::string>> cases[] = {
      {Answer::Yes,
       {"0.0000000000 ", "0.5000000000 0.0000000000 ", "0.7500000000 0.0000000000 0.0000000000 "}},
      {Answer::No,
       {"0.0000000000 ", "0.7071067812 0.0000000000 ", "0.8660254038 0.0000000000 0.0000000000 "}},
  };
  for (const auto& [answer, rows] : cases) {
    ScratchDir dir;
    Program p;
    WithSimilarity(p);
    ScriptedUi ui;
    ui.QueueFile("d.nex");
    // The answers are CHARACTERS, STANDARD, yes to the distances, and then the transformation
    // being tested.
    for (Answer a : {Answer::Yes, Answer::Yes, Answer::Yes, answer}) ui.QueueAnswer(a);
    RunMenu(p, ui, {"File", "Export", "Nexus"});
    std::vector<std::string> block = {"BEGIN DISTANCES;", "DIMENSIONS NTAX=3;",
                                      "FORMAT TRIANGLE=LOWER DIAGONAL NOLABELS;", "MATRIX"};
    block.insert(block.end(), rows.begin(), rows.end());
    for (const char* l : {";", "END;", ""}) block.push_back(l);
    const std::string file = ReadFile("d.nex");
    const std::string expected = Lines(block);
    ASSERT_GE(file.size(), expected.size());
    // The DISTANCES block is checked as the tail of the file, after the characters block.
    EXPECT_EQ(file.substr(file.size() - expected.size()), expected);
    ASSERT_EQ(ui.messages().size(), 4u);
    EXPECT_EQ(ui.messages()[2].caption, "Nexus Data Export");
    EXPECT_EQ(ui.messages()[2].text,
              "You have a an active (dis)similarity matrix.\r\nDo you wish to export the "
              "distance matrix?");
    EXPECT_EQ(ui.messages()[3].caption, "Distance transformation");
    EXPECT_EQ(ui.messages()[3].text, "Calculate distances as d=1-s rather than d=SQRT (1-s)?");
  }
}

TEST(Nexus, NoDistancesWhenDeclinedOrWhenTheMatrixBelongsToOtherIndividuals) {
  ScratchDir dir;
  Program p;
  WithSimilarity(p);
  ScriptedUi ui;
  ui.QueueFile("d.nex");
  // The third answer declines the distances, so the file equals the one written when there is no
  // matrix.
  for (Answer a : {Answer::Yes, Answer::Yes, Answer::No}) ui.QueueAnswer(a);
  RunMenu(p, ui, {"File", "Export", "Nexus"});
  EXPECT_EQ(ReadFile("d.nex"), kTaxa +
                                   Lines({"BEGIN CHARACTERS;", "DIMENSIONS NCHAR= 2;",
                                          "FORMAT DATATYPE= STANDARD MISSING= ? INTERLEAVE;"}) +
                                   kMatrix);

  // A name changed since the matrix was made: its rows no longer belong to these individuals.
  p.data.IndivLabels[2] = "Z";
  ScriptedUi again;
  again.QueueFile("e.nex");
  // No answers are queued here. Changing one label alone removes the distance question, leaving
  // only the two data questions.
  RunMenu(p, again, {"File", "Export", "Nexus"});
  EXPECT_EQ(again.messages().size(), 2u) << "no distance question";
  EXPECT_EQ(ReadFile("e.nex").find("DISTANCES"), std::string::npos);
}

TEST(Nexus, AnEntryThatIsNoNumberIsWrittenAsMissing) {
  ScratchDir dir;
  Program p;
  WithSimilarity(p);
  // Entry (3,2) is not a number; the other entries keep their values.
  p.sim_slots[0].At(3, 2) = std::numeric_limits<long double>::quiet_NaN();
  ScriptedUi ui;
  ui.QueueFile("d.nex");
  RunMenu(p, ui, {"File", "Export", "Nexus"});
  // With no answers queued, the run still reaches the distances: 0.75 for (3,1) shows the d=1-s
  // form. The entry that is no number is written as a '?' padded with blanks.
  EXPECT_NE(ReadFile("d.nex").find("0.7500000000           ? 0.0000000000 \r\n"),
            std::string::npos);
}

TEST(Nexus, WithoutIndividualNamesNothingReplacesTheEarlierFile) {
  ScratchDir dir;
  WriteFile("out.nex", "earlier");
  Program p;
  ThreeByTwo(p);
  // Without labels the export is refused, and the earlier file is neither replaced nor truncated.
  p.data.IndivLabels.clear();
  ScriptedUi ui;
  ui.QueueFile("out.nex");
  RunMenu(p, ui, {"File", "Export", "Nexus"});
  EXPECT_EQ(ErrorsShown(ui),
            std::vector<std::string>{"No individual names. Could not export to .nex"});
  EXPECT_EQ(ReadFile("out.nex"), "earlier");
  EXPECT_TRUE(ui.statuses().empty());
}

void Populations(Program& p) {
  SetNamedData(p, {{"a", "101"}, {"b", "00?"}, {"c", "110"}});
  SetGroups(p, {{"AllData/P1", {"a", "b"}}, {"AllData/P2", {"c"}}});
}

// NLOCI is the locus count and NPOPS the number of groups besides AllData.
const std::string kHickoryHead =
    Lines({"#NEXUS", "[VELK exported data]", "BEGIN TAXA;", "DIMENSIONS NTAX= 3;", "TAXLABELS", "a",
           "b", "c", ";", "END;", "", "BEGIN ALLELES;", "DIMENSIONS NEWPOPS NLOCI= 3 NPOPS= 2;",
           "DOMINANT;", "FORMAT LABELS MISSING=?;", "MATRIX"});

TEST(Hickory, TheWorkedFile) {
  ScratchDir dir;
  Program p;
  Populations(p);
  ScriptedUi ui;
  ui.QueueFile("h.nex");
  RunMenu(p, ui, {"File", "Export", "Hickory (Nexus)"});
  EXPECT_EQ(ReadFile("h.nex"),
            kHickoryHead + Lines({"P1:", "a 1 0 1 ", "b 0 0 ? ,", "P2:", "c 1 1 0 ;", "END;"}));
  // Hickory asks no questions when there is one level of groups.
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(ui.statuses(),
            std::vector<std::string>{"Data exported to Nexus (ALLELES block) file h.nex"});
  ASSERT_EQ(ui.file_requests().size(), 1u);
  EXPECT_EQ(ui.file_requests()[0].initial_name, "export_alleles.nex");
}

TEST(Hickory, ThreeLevelsListOnlyTheFirstAfterANotice) {
  ScratchDir dir;
  Program p;
  Populations(p);
  // The third-level group goes between P1 and P2. Its fields are given in order: name, members, 0
  // and a member count of 1.
  p.GroupList.insert(p.GroupList.begin() + 2, dsfilterrec{"AllData/P1/North", {"a"}, 0, 1});
  ScriptedUi ui;
  ui.QueueFile("h.nex");
  RunMenu(p, ui, {"File", "Export", "Hickory (Nexus)"});
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Export to Nexus for Hickory");
  EXPECT_EQ(ui.messages()[0].text,
            "You have more than one level of groups defined.\r\nOnly the first (highest) level "
            "of hierarchy will be exported.");
  // The file equals the two-level one: P1/North leaves no trace.
  EXPECT_EQ(ReadFile("h.nex"),
            kHickoryHead + Lines({"P1:", "a 1 0 1 ", "b 0 0 ? ,", "P2:", "c 1 1 0 ;", "END;"}));
}

TEST(Hickory, RefusalsMakeNoFile) {
  struct Case {
    const char* what;
    void (*prepare)(Program&);
    std::string message;
  };
  const Case cases[] = {
      {"only AllData", [](Program& p) { p.GroupList.resize(1); },
       "You need to have groups (i.e., populations) defined."},
      {"a member not among the individuals",
       [](Program& p) {
         // Index 2 is P2; only Members changes, and the refusal names the member that is absent.
         p.GroupList[2].Members = {"c", "gone"};
       },
       "The population P2 lists gone, who is not among the individuals of the current data "
       "set. Could not export to .nex"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Program p;
    Populations(p);
    c.prepare(p);
    ScriptedUi ui;
    ui.QueueFile("h.nex");
    RunMenu(p, ui, {"File", "Export", "Hickory (Nexus)"});
    EXPECT_EQ(ErrorsShown(ui), std::vector<std::string>{c.message}) << c.what;
    EXPECT_FALSE(std::filesystem::exists("h.nex")) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.what << ": no temporary file left";
    EXPECT_TRUE(ui.statuses().empty()) << c.what;
  }
}

}  // namespace
}  // namespace velk
