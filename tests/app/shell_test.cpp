// The shell: status area, messages, output files, the log, file-name commands, guards, menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/askvalue.h"
#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "app/settings_table.h"
#include "app/startup.h"
#include "test_support.h"
#include "util/errors.h"

namespace velk {
namespace {

using testing::ReadFile;
using testing::RunMenu;
using testing::ScratchDir;
using testing::WriteFile;

TEST(StatusArea, FreshStartShowsTheNoticeAndFiveEmptyLines) {
  Program p;
  ScriptedUi ui;
  Startup(p, ui);
  EXPECT_EQ(StatusLineShown(p, 1), kSnapshotNotice);
  for (int k = 2; k <= 6; ++k) EXPECT_EQ(StatusLineShown(p, k), "");
  EXPECT_EQ(ui.statuses().size(), 1u);
}

// The six lines fill in turn, and the seventh text finds no free line, so the area scrolls up by
// one: "text 1" drops out and line k shows "text k+1".
TEST(StatusArea, SevenTextsScrollOne) {
  Program p;
  ScriptedUi ui;
  for (int k = 1; k <= 7; ++k) StatusMessage(p, ui, "text " + std::to_string(k));
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(StatusLineShown(p, k), "text " + std::to_string(k + 1));
}

// A line that holds "LabelN", where N is its own position, counts as free both when a text is
// placed and when the line is shown.
TEST(StatusArea, PlaceholderOfItsOwnPositionCountsAsFree) {
  Program p;
  ScriptedUi ui;
  // "Label2" in line 1 is text, not a placeholder; "Label2" in line 2 is free.
  p.status = {"Label2", "Label2", "Label3", "x", "Label5", "Label6"};
  StatusMessage(p, ui, "new");
  // Two lines are taken (1 and 4), so the text goes to line 3.
  EXPECT_EQ(StatusLineShown(p, 1), "Label2");
  EXPECT_EQ(StatusLineShown(p, 2), "");
  EXPECT_EQ(StatusLineShown(p, 3), "new");
  EXPECT_EQ(StatusLineShown(p, 4), "x");
}

// Each setting's default, in the text form that GetSetting returns, right after a Program is
// constructed.
TEST(Settings, EveryDefaultAfterAFreshStart) {
  Program p;
  const std::pair<const char*, const char*> defaults[] = {
      {"IndivInColumns", "true"},     {"IndivHeader", "true"},
      {"LocusHeader", "false"},       {"PresenceSymbol", "1"},
      {"AbsenceSymbol", "0"},         {"AmbiguitySymbol", "?"},
      {"OpenRemarkSymbol", "{"},      {"CloseRemarkSymbol", "}"},
      {"EndOfDataSymbol", "*"},       {"DelimitedData", "true"},
      {"IncludeGroups", "true"},      {"AmbiguityNegative", "false"},
      {"MDRPresenceFraction", "0.5"}, {"IndivMissingThreshold", "0.18"},
      {"LocusMissingThreshold", "0.25"}, {"LocusMinBandFreq", "0.05"},
      {"LocusMaxBandFreq", "0.95"},   {"IndivMinBandFreq", "0.3"},
      {"IndivMaxBandFreq", "0.7"},    {"AnalysisFileName", "analysis.txt"},
      {"TreeFileName", "outtree.ph"}, {"ConsensusInFileName", "intree.ph"},
      {"ConsensusOutFileName", "constree.ph"}, {"LogFileName", "velklog1.txt"},
      {"SimilarityCoefficient", "0"}, {"NeiLi_R", "6"},
      {"DistanceOutput", "false"},    {"SqrtDistanceOutput", "false"},
      {"FrequenciesPerLocus", "0"},   {"LogBase", "0"},
      {"LogBaseA", "2"},              {"SH", "300000"},
      {"BS", "1000"},                 {"JC", "100"},
      {"TR", "100"},                  {"RMD", "true"},
      {"MRConsensusThreshold", "70"}, {"RSupportMRThreshold", "100"},
      {"RxThreshold", "1000000"},     {"RFrom", "1"},
      {"RTo", "10000"},               {"RPrecisionDigits", "2"},
      {"OutputInconsistentTrees", "true"}, {"OutputConsensusTrees", "true"},
      {"StopInconsistentFraction", "0.5"}, {"TTestBowman", "false"},
      {"TTestBootstrap", "false"},    {"TTestPValue", "1"},
      {"TTestLevel", "0.05"},         {"TTestShowTdf", "true"},
      {"TTestShowShannon", "true"},   {"ShowFullDataPath", "true"},
      {"ReplicateThreads", "0"},
      {"TreeLineNul", "true"},
      {"AmovaPermutations", "999"},   {"AmovaMissingData", "0"},
      {"AmovaLevels", "1"},
      {"PhiptPermutations", "999"},   {"PhiptMissingData", "0"},
      {"PhiptTsv", "false"},          {"MantelGenetic", "0"},
      {"MantelGeographic", "0"},      {"MantelLog", "false"},
      {"MantelPermutations", "999"},  {"MantelTsv", "false"},
      {"ReproducibilityRecord", "false"},
  };
  // The table must have exactly as many entries as SettingNames, so a setting added without a
  // default listed here makes this test fail.
  EXPECT_EQ(std::size(defaults), SettingNames().size());
  // The values are compared as text, so numbers must match GetSetting's own form, for example
  // "0.5" and "300000".
  for (const auto& [name, value] : defaults) EXPECT_EQ(GetSetting(p, name), value) << name;
  // A fresh Program has no data loaded, no group selected and logging off.
  EXPECT_FALSE(p.data.DataLoaded);
  EXPECT_EQ(p.data.CurrentGroup, 0);
  EXPECT_FALSE(p.LoggingOn);
}

// SetSetting checks the text against the setting's form. Booleans refuse "no", symbols refuse two
// characters, SH refuses a sign or trailing letters, NeiLi_R takes a decimal, and a file name may
// hold spaces.
TEST(Settings, SetByNameChecksTheForm) {
  Program p;
  const struct {
    const char* name;
    const char* value;
    SetResult result;
  } cases[] = {
      {"IndivInColumns", "false", SetResult::Ok}, {"IndivInColumns", "no", SetResult::BadValue},
      {"PresenceSymbol", "+", SetResult::Ok},     {"PresenceSymbol", "++", SetResult::BadValue},
      {"SH", "1000", SetResult::Ok},              {"SH", "-1", SetResult::BadValue},
      {"SH", "12x", SetResult::BadValue},         {"MRConsensusThreshold", "256", SetResult::BadValue},
      {"NeiLi_R", "2.5", SetResult::Ok},          {"NeiLi_R", "abc", SetResult::BadValue},
      {"AnalysisFileName", "my results.txt", SetResult::Ok},
      {"NoSuchSetting", "1", SetResult::UnknownName},
  };
  // The cases run in order, so a refused value comes after an accepted one for the same setting.
  for (const auto& c : cases) EXPECT_EQ(SetSetting(p, c.name, c.value), c.result) << c.name;
  // Refused values leave the setting as it was: "++" after "+" keeps '+', and "-1" and "12x" after
  // "1000" keep SH at 1000.
  EXPECT_EQ(p.settings.PresenceSymbol, '+');
  EXPECT_EQ(p.settings.SH, 1000u);
  EXPECT_EQ(p.settings.NeiLi_R, 2.5);
  EXPECT_EQ(p.settings.AnalysisFileName, "my results.txt");
}

// ConfirmAppend returns true only when the caller should rewrite the file; false means append.
TEST(OutputFiles, ConfirmAppendAsksOnlyForAnExistingFile) {
  ScratchDir dir;
  ScriptedUi ui;
  // A missing file is created empty without a question and appended to.
  EXPECT_FALSE(ConfirmAppend(ui, "new.txt"));
  EXPECT_TRUE(std::filesystem::exists("new.txt"));
  EXPECT_TRUE(ui.messages().empty());

  // "Yes" to the question means append, so the result is false.
  ui.QueueAnswer(Answer::Yes);
  EXPECT_FALSE(ConfirmAppend(ui, "new.txt"));
  // "No" means rewrite, so the result is true.
  ui.QueueAnswer(Answer::No);
  EXPECT_TRUE(ConfirmAppend(ui, "new.txt"));
  // Only the two calls on the existing file asked a question; the first call, on a missing file,
  // asked none.
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].caption, "Output file exists");
  EXPECT_EQ(ui.messages()[0].text,
            "File already exists.\r\n\r\nnew.txt\r\n\r\nAppend data to file rather than "
            "rewriting file?");
  // "No" empties the file: Escape, closing and Enter give "Yes" (the window's box, tests/qt).
  EXPECT_EQ(ui.messages()[0].safe, std::optional<Answer>(Answer::Yes));
}

// The questions whose one answer destroys or replaces data name the other one as safe.
TEST(OutputFiles, QuestionsThatDestroyDataNameTheirSafeAnswer) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // In the rows "10" and "11", both individuals have band 1 present, so locus 1 does not vary.
  testing::SetData(p, {"10", "11"});  // Locus1 is monomorphic
  ui.QueueAnswer(Answer::No);
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, {"Analysis", "Shannon's Index"});
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].caption, "Data Warning");
  EXPECT_EQ(ui.messages()[0].safe, std::optional<Answer>(Answer::No));
  EXPECT_FALSE(ui.messages()[1].safe.has_value()) << "\"Write to analysis file?\" destroys nothing";
}

// The second constructor argument true rewrites the file and false appends to it. Line ends its
// text with CR LF, Write adds no line end, and both return the file so calls can be chained.
TEST(OutputFiles, AppendOrRewriteWithCrLf) {
  ScratchDir dir;
  {
    OutputFile f("out.txt", true);
    // "tw" followed by Line("o") gives the single line "two".
    f.Line("one").Write("tw").Line("o");
    f.Close();
  }
  {
    OutputFile f("out.txt", false);
    f.Line("three");
    f.Close();
  }
  EXPECT_EQ(ReadFile("out.txt"), "one\r\ntwo\r\nthree\r\n");
  {
    // Rewriting drops all three earlier lines, so only "only" remains.
    OutputFile f("out.txt", true);
    f.Line("only");
    f.Close();
  }
  EXPECT_EQ(ReadFile("out.txt"), "only\r\n");
  // The constructor throws IoError when the file cannot be opened, here because the folder is
  // missing.
  EXPECT_THROW(OutputFile("no/such/folder/out.txt", true), IoError);
}

// ReplacingFile writes to a scratch file and replaces the target only on Commit.
TEST(OutputFiles, AReplacingFileKeepsTheOldOneUntilCommitted) {
  ScratchDir dir;
  WriteFile("data.txt", "old\r\n");
  {
    ReplacingFile f("data.txt");
    f.Line("new");
    // Abandoned (as when a write fails half-way): the old file stays and no scratch is left.
  }
  EXPECT_EQ(ReadFile("data.txt"), "old\r\n");
  // The folder holds just data.txt, so the abandoned file's scratch copy was removed when it went
  // out of scope.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
  {
    ReplacingFile f("data.txt");
    f.Line("new");
    f.Commit();
  }
  EXPECT_EQ(ReadFile("data.txt"), "new\r\n");
}

// FormatPercent multiplies by 100 and keeps two decimals, padding to at least five characters
// before " %". So 0.05 gives " 5.00" and 1.0 gives the wider "100.00" uncut.
TEST(OutputFiles, PercentAndBoolForms) {
  EXPECT_EQ(FormatPercent(0.1234L), "12.34 %");
  EXPECT_EQ(FormatPercent(0.05L), " 5.00 %");
  EXPECT_EQ(FormatPercent(1.0L), "100.00 %");
  EXPECT_EQ(FormatBool(true), "true");
  EXPECT_EQ(FormatBool(false), "false");
}

// Only status texts given while logging is on reach the log, framed by a start line and a stop
// line.
TEST(Log, StatusTextsBetweenStartAndStopLines) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  StatusMessage(p, ui, "before");
  RunMenu(p, ui, {"File", "Turn log on"});
  EXPECT_TRUE(p.LoggingOn);
  StatusMessage(p, ui, "during");
  RunMenu(p, ui, {"File", "Turn log off"});
  EXPECT_FALSE(p.LoggingOn);
  StatusMessage(p, ui, "after");

  const std::string log = ReadFile("velklog1.txt");
  // rfind with position 0 tests that the file begins with the start line, so no earlier text
  // precedes it.
  EXPECT_EQ(log.rfind("Started Logging on ", 0), 0u) << log;
  // "during" stands on its own line directly before the stop line.
  const size_t during = log.find("\r\nduring\r\nStopped Logging on ");
  EXPECT_NE(during, std::string::npos) << log;
  EXPECT_EQ(log.find("before"), std::string::npos);
  EXPECT_EQ(log.find("after"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  // The ui records each change of the log command's caption: it becomes "Turn log off" when
  // logging starts and "Turn log on" when it stops.
  EXPECT_EQ(ui.menu_captions(), (std::vector<std::string>{"Turn log off", "Turn log on"}));
}

// The existing-file question is asked when logging starts. "Yes" keeps the old line and appends
// after it, and "No" rewrites the file from the start line.
TEST(Log, ExistingFileAppendedOrRewrittenByTheAnswer) {
  ScratchDir dir;
  for (Answer a : {Answer::Yes, Answer::No}) {
    WriteFile("velklog1.txt", "old line\r\n");
    Program p;
    ScriptedUi ui;
    ui.QueueAnswer(a);
    RunMenu(p, ui, {"File", "Turn log on"});
    RunMenu(p, ui, {"File", "Turn log off"});
    const std::string log = ReadFile("velklog1.txt");
    // Exactly one of these two prefixes holds for each answer.
    EXPECT_EQ(log.rfind("old line\r\nStarted Logging on ", 0) == 0, a == Answer::Yes) << log;
    EXPECT_EQ(log.rfind("Started Logging on ", 0) == 0, a == Answer::No) << log;
  }
}

// Exit with logging on writes a farewell line as the log's last line, then closes the log, unloads
// the data and requests exit.
TEST(Log, ExitWritesTheLastLineAndClosesTheLog) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  testing::SetData(p, {"10", "01"});
  RunMenu(p, ui, {"File", "Turn log on"});
  RunMenu(p, ui, {"File", "Exit"});
  EXPECT_TRUE(p.exit_requested);
  EXPECT_FALSE(p.LoggingOn);
  EXPECT_FALSE(p.log.is_open());
  EXPECT_FALSE(p.data.DataLoaded);
  const std::string log = ReadFile("velklog1.txt");
  const std::string last = "Exiting program. Bye bye!\r\n";
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

// When the log file cannot be opened, logging stays off, the caption keeps its accelerator form
// "&Turn log on", and an error is shown.
TEST(Log, AnUnopenableLogLeavesLoggingOff) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  p.settings.LogFileName = "no/such/folder/log.txt";
  RunMenu(p, ui, {"File", "Turn log on"});
  EXPECT_FALSE(p.LoggingOn);
  EXPECT_EQ(p.log_caption, "&Turn log on");
  EXPECT_TRUE(ui.error_shown());
}

// Each file-name command writes its own Settings field, picked through a pointer to member, and
// reports the new name with its own status prefix.
TEST(FileNames, EachCommandSetsItsNameAndSaysSo) {
  ScratchDir dir;
  const struct {
    const char* item;
    std::string Settings::*setting;
    const char* status;
    const char* title;
    const char* filter;
    // Only the consensus input file is chosen with an open dialog; the others use a save dialog
    // that asks before overwriting.
    bool read = false;  // chosen with an open dialog
  } cases[] = {
      {"Select Analysis Output File", &Settings::AnalysisFileName, "Analysis Output File set to ",
       "", "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"},
      {"Select Tree Output File", &Settings::TreeFileName, "Tree Output File set to ", "",
       "Phylip/Newick Tree File (*.ph)|*.ph"},
      {"Select Consensus Tree Input File", &Settings::ConsensusInFileName,
       "Consensus Input Tree File set to: ", "Select Consensus Input Tree File...",
       "Phylip/Newick Tree File (*.ph)|*.ph|All Files (*.*)|*.*", true},
      {"Select Consensus Tree Output File", &Settings::ConsensusOutFileName,
       "Consensus Tree Output File set to: ", "Select Consensus Tree Output File...",
       "Phylip/Newick Tree File (*.ph)|*.ph|All Files (*.*)|*.*"},
      {"Select Log File", &Settings::LogFileName, "Selected Log File: ", "Select Log File...",
       "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"},
  };
  // Each case uses a new Program and ui, so the status count and the requests belong to that
  // command alone.
  for (const auto& c : cases) {
    Program p;
    ScriptedUi ui;
    const std::string before = p.settings.*c.setting;
    // A cancelled dialog comes first: the field keeps its default and no status is written.
    ui.QueueFile(std::nullopt);  // cancel: nothing changes, nothing said
    RunMenu(p, ui, {"File", "Select File Names", c.item});
    EXPECT_EQ(p.settings.*c.setting, before);
    EXPECT_TRUE(ui.statuses().empty());

    ui.QueueFile("/tmp/chosen.name");
    RunMenu(p, ui, {"File", "Select File Names", c.item});
    EXPECT_EQ(p.settings.*c.setting, "/tmp/chosen.name");
    ASSERT_EQ(ui.statuses().size(), 1u);
    EXPECT_EQ(ui.statuses()[0], std::string(c.status) + "/tmp/chosen.name");
    // back() is the request of the second run, the one that returned a name.
    const FileDialogRequest& req = ui.file_requests().back();
    // The input file is opened, not saved: no question whether to replace it.
    EXPECT_EQ(req.save, !c.read) << c.item;
    EXPECT_EQ(req.overwrite_prompt, !c.read) << c.item;
    EXPECT_EQ(req.title, c.title);
    EXPECT_EQ(req.filter, c.filter);
    // The dialog opens at the file name currently set.
    EXPECT_EQ(req.initial_name, before);
    EXPECT_TRUE(req.default_ext.empty());
    EXPECT_FALSE(std::filesystem::exists("/tmp/chosen.name") && before.empty());
  }
}

// While logging is on, choosing the log file is refused before any dialog opens, so the queued
// "other.txt" is never taken.
TEST(FileNames, TheLogFileCannotChangeWhileLogging) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  RunMenu(p, ui, {"File", "Turn log on"});
  ui.QueueFile("other.txt");
  RunMenu(p, ui, {"File", "Select File Names", "Select Log File"});
  EXPECT_EQ(p.settings.LogFileName, "velklog1.txt");
  EXPECT_EQ(ui.LastMessage("Error"),
            "You cannot change the log file while logging to that file is enabled!");
  EXPECT_TRUE(ui.file_requests().empty());
}

// Every menu entry with a handler and a data guard is run on a fresh Program without data, each in
// its own scratch folder.
TEST(Guards, WithoutDataEachGuardedCommandStopsWithItsMessage) {
  for (const MenuEntry& e : MenuTable()) {
    if (e.separator || !e.handler || e.guard == Guard::None) continue;
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    // RunCommand must return true for each such entry.
    ASSERT_TRUE(RunCommand(p, ui, e));
    // A Silent guard stops without a message; Bang and the other guards each show one "Error"
    // message, differing only by the exclamation mark.
    if (e.guard == Guard::Silent) {
      EXPECT_TRUE(ui.messages().empty()) << e.Key();
    } else {
      ASSERT_EQ(ui.messages().size(), 1u) << e.Key();
      EXPECT_EQ(ui.messages()[0].caption, "Error");
      EXPECT_EQ(ui.messages()[0].text,
                e.guard == Guard::Bang ? "No data loaded!" : "No data loaded")
          << e.Key();
    }
    // The guard stops the command before any status, form, file dialog or file write, so the
    // scratch folder stays empty.
    EXPECT_TRUE(ui.statuses().empty()) << e.Key();
    EXPECT_TRUE(ui.forms_shown().empty()) << e.Key();
    EXPECT_TRUE(ui.file_requests().empty()) << e.Key();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << e.Key();
  }
}

// Counts the menu table's items, separators and hidden entries, then looks up sample paths and
// checks their keys and guards.
TEST(Menu, CaptionsGuardsAndLookup) {
  int items = 0, separators = 0, hidden = 0;
  for (const MenuEntry& e : MenuTable()) {
    items += !e.separator;
    separators += e.separator;
    hidden += e.hidden;
  }
  // The first 60 items and 5 separators, then the tree-line setting, AMOVA and the four windows
  // on data and results, each after a separator of its own; the reproducibility record beside
  // the tree-line setting, the data-quality report after a separator, the five importers, and
  // the six population-genetics analyses in two parts after a separator.
  EXPECT_EQ(items, 60 + 1 + 1 + 4 + 1 + 1 + 5 + 6);
  EXPECT_EQ(separators, 5 + 1 + 1 + 4 + 1 + 2);
  // Exactly one entry is hidden.
  EXPECT_EQ(hidden, 1);

  // Lookup ignores case and accelerators: {"file", "LOAD"} finds the entry whose key is "&File >
  // &Load".
  const struct {
    std::vector<std::string> path;
    const char* key;
    Guard guard;
  } cases[] = {
      {{"File", "Export", "NTSyspc"}, "&File > &Export > NTS&yspc", Guard::Bang},
      {{"file", "LOAD"}, "&File > &Load", Guard::None},
      {{"DataMatrix", "Matrix Statistics"}, "&DataMatrix > Matrix &Statistics", Guard::Plain},
      {{"DataMatrix", "Select Group Only", "AllData"}, "&DataMatrix > Select Group &Only > AllData",
       Guard::Silent},
      {{"Trees", "Strict Consensus"}, "&Trees > Strict Consensus", Guard::None},
      {{"Trees", "Test NJ"}, "&Trees > Test NJ", Guard::None},
      {{"File", "Turn log off"}, "&File > &Turn log on", Guard::None},
      {{"Analysis", "Shannon's Index"}, "&Analysis > &Shannon's Index", Guard::Plain},
      {{"Analysis", "AMOVA..."}, "&Analysis > A&MOVA...", Guard::Bang},
      {{"Options", "Reproducibility Record..."}, "&Options > &Reproducibility Record...",
       Guard::None},
      {{"DataMatrix", "Data Quality Report"}, "&DataMatrix > Data &Quality Report", Guard::Bang},
      {{"Replicate Analyses", "Bootstrap Shannon's Variance (SH+RMD)"},
       "&Replicate Analyses > Bootstrap Shannon's &Variance (SH+RMD)", Guard::Plain},
  };
  // The path {"File", "Turn log off"} finds the log entry although its key is built from "&Turn
  // log on".
  for (const auto& c : cases) {
    const MenuEntry* e = FindCommand(c.path);
    ASSERT_NE(e, nullptr) << c.key;
    EXPECT_EQ(e->Key(), c.key);
    EXPECT_EQ(e->guard, c.guard) << c.key;
  }
  // "Nexus" is not an Export item, and "Trees" alone names a submenu, not a command, so both
  // lookups give nullptr.
  EXPECT_EQ(FindCommand({"File", "Nexus"}), nullptr);
  EXPECT_EQ(FindCommand({"Trees"}), nullptr);
  // A single '&' is dropped, and "&&" becomes one literal '&'.
  EXPECT_EQ(StripAccel("NTS&yspc"), "NTSyspc");
  EXPECT_EQ(StripAccel("A&&B"), "A&B");
}

// About writes one status and shows the about box. Help, with no help document in the scratch
// folder, shows an error naming velkhelp.pdf.
TEST(HelpMenu, AboutBoxAndMissingHelpDocument) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  RunMenu(p, ui, {"Help", "About"});
  EXPECT_EQ(ui.statuses(), (std::vector<std::string>{"Displaying About Box"}));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "About this program");
  EXPECT_NE(ui.messages()[0].text.find(
                "System Requirements: Win32 system & at least a 486 processor (w/CPUID) with FPU."),
            std::string::npos);

  RunMenu(p, ui, {"Help", "Help"});
  EXPECT_EQ(ui.messages().back().caption, "Error");
  EXPECT_NE(ui.messages().back().text.find("velkhelp.pdf"), std::string::npos);
  // Help adds no status, so only About's status is recorded.
  EXPECT_EQ(ui.statuses().size(), 1u);
}

// AskValue shows the "Ploidy" form each time. After OK it returns the edited Edit1 text; after
// Cancel it returns ok false with the initial value, the last argument "2".
TEST(AskValue, ReturnsTheEditedTextAndWhetherOkWasPressed) {
  ScriptedUi ui;
  ui.QueueFields({{"Edit1", "4"}});
  AskValueResult r = AskValue(ui, "Ploidy", "one", "two", "three", "2");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.value, "4");
  ui.QueueAnswer(Answer::Cancel);
  r = AskValue(ui, "Ploidy", "one", "two", "three", "2");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, "2");
  EXPECT_EQ(ui.forms_shown(), (std::vector<std::string>{"Ploidy", "Ploidy"}));
}

}  // namespace
}  // namespace velk
