// Names that a format's own syntax could take apart: Nexus names quoted where they need it and
// refused when equal apart from letter case; names the cut to 20 characters made equal refused by
// every export; GenePop's comma and Structure's blank refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/batch/scripted_ui.h"
#include "export/export_common.h"
#include "export/nexus.h"
#include "export_test_util.h"

namespace velk {
namespace {

using namespace velk::testing;

// A plain reader of one Nexus word at `k`: a quoted word (a doubled quote stands for one) or a
// bare word up to a blank or a punctuation mark, its underscores read as blanks. `k` ends after
// the word.
std::string ReadNexusWord(const std::string& s, size_t& k) {
  // Characters that end a bare word. Blanks and control bytes are handled separately in the loop
  // below.
  const std::string stops = "()[]{}/\\,;:=*'\"`+-<>";
  std::string word;
  // A leading quote starts a quoted word, which runs to the next single quote.
  if (k < s.size() && s[k] == '\'') {
    for (++k; k < s.size(); ++k) {
      if (s[k] == '\'') {
        // Two quotes in a row stand for one quote inside the word, and both are consumed.
        if (k + 1 < s.size() && s[k + 1] == '\'') {
          word += '\'';
          ++k;
          continue;
        }
        // The closing quote is consumed, so `k` ends just past the word.
        ++k;
        return word;
      }
      word += s[k];
    }
    // The marker makes an unclosed word differ from every name, so the comparison in the test
    // fails.
    return word + "<unclosed>";
  }
  // A bare word stops at any byte up to a blank (tabs and controls included), at DEL, or at a stop
  // character. Casting to unsigned char keeps bytes above 127 inside the word.
  for (; k < s.size() && static_cast<unsigned char>(s[k]) > ' ' && s[k] != 0x7f &&
         stops.find(s[k]) == std::string::npos;
       ++k)
    word += s[k] == '_' ? ' ' : s[k];
  // If `k` starts at a stop, the bare word is empty and `k` does not move.
  return word;
}

TEST(NexusName, QuotesWhatTheFormatWouldTakeApartAndNothingElse) {
  // Quoting is needed for a blank, a quote, an underscore (a bare one would read as a blank),
  // punctuation, a tab and the empty name. '.' and '#' stay bare. The name made of two quotes
  // becomes six: the two outer quotes plus each inner quote doubled.
  const std::pair<std::string, std::string> cases[] = {
      {"A", "A"},         {"p1a", "p1a"},      {"c.3", "c.3"},   {"x#y", "x#y"},
      {"a b", "'a b'"},   {"it's", "'it''s'"}, {"''", "''''''"}, {"u_v", "'u_v'"},
      {"[c]", "'[c]'"},   {"a;b", "'a;b'"},    {"m-n", "'m-n'"}, {"x\"y", "'x\"y'"},
      {"a\tb", "'a\tb'"}, {"", "''"},          {"(x)", "'(x)'"}, {"k=l:o", "'k=l:o'"},
  };
  for (const auto& [name, written] : cases) EXPECT_EQ(NexusName(name), written) << name;
}

TEST(NexusName, EveryNameReadsBackWholeByThePlainReader) {
  const std::string alphabet = "aZ09 _'\"[](){};:,=*+-<>/\\`\t.#";
  // The fixed seed keeps the 5000 names the same on every run. Names have 0 to 7 characters, so
  // the empty name is included.
  std::mt19937 g(7);
  for (int trial = 0; trial < 5000; ++trial) {
    std::string name;
    for (int n = g() % 8; n > 0; --n) name += alphabet[g() % alphabet.size()];
    const std::string written = NexusName(name);
    size_t k = 0;
    // The trailing blank ends a bare word, so `k` landing exactly at the end of `written` shows
    // the reader neither stopped early nor read past the word.
    EXPECT_EQ(ReadNexusWord(written + " ", k), name) << written;
    EXPECT_EQ(k, written.size()) << written;
  }
}

void Named(Program& p, const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> rows;
  // Cells cycle through these four two-locus patterns by position, so any number of names gets
  // data.
  const char* cells[] = {"10", "?1", "00", "11"};
  for (size_t i = 0; i < names.size(); ++i) rows.push_back({names[i], cells[i % 4]});
  SetNamedData(p, rows);
}

TEST(Nexus, QuotedNamesInTheTaxaAndTheMatrix) {
  ScratchDir dir;
  Program p;
  Named(p, {"A", "it's", "a b"});
  ScriptedUi ui;
  ui.QueueFile("out.nex");
  // The two Yes answers choose a CHARACTERS block and the STANDARD data type.
  ui.QueueAnswer(Answer::Yes);
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, {"File", "Export", "Nexus"});
  // Each name is quoted the same way in TAXLABELS and in the MATRIX rows.
  EXPECT_EQ(ReadFile("out.nex"), Lines({"#NEXUS",
                                        "BEGIN TAXA;",
                                        "DIMENSIONS NTAX= 3;",
                                        "TAXLABELS",
                                        "A",
                                        "'it''s'",
                                        "'a b'",
                                        ";",
                                        "END;",
                                        "",
                                        "BEGIN CHARACTERS;",
                                        "DIMENSIONS NCHAR= 2;",
                                        "FORMAT DATATYPE= STANDARD MISSING= ? INTERLEAVE;",
                                        "MATRIX",
                                        "A 1 0 ",
                                        "'it''s' ? 1 ",
                                        "'a b' 0 0 ",
                                        ";",
                                        "END;",
                                        ""}));
}

TEST(Nexus, NamesEqualApartFromLetterCaseAreRefusedByName) {
  // The message lists every name in a clash in data order. An exact duplicate such as "dup" is
  // listed once, and two separate clashes are listed one after the other.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"Abc", "z", "aBC"}, "Abc, aBC"},
      {{"dup", "x", "dup"}, "dup"},
      {{"q", "Q", "r", "R"}, "q, Q, r, R"},
  };
  for (const char* item : {"Nexus", "Hickory (Nexus)"}) {
    for (const auto& [names, listed] : cases) {
      SCOPED_TRACE(std::string(item) + ": " + listed);
      ScratchDir dir;
      // A file already in place shows that a refusal leaves it untouched.
      WriteFile("out.nex", "earlier");
      Program p;
      Named(p, names);
      // Groups are defined so the Hickory item gets past its need for populations and reaches the
      // name check.
      SetGroups(p, {{"AllData/P1", {names[0]}}, {"AllData/P2", {names[1]}}});
      ScriptedUi ui;
      ui.QueueFile("out.nex");
      RunMenu(p, ui, {"File", "Export", item});
      EXPECT_EQ(ErrorsShown(ui),
                std::vector<std::string>{"A Nexus file does not tell names apart by letter case, "
                                         "and these individuals share a name so read: " +
                                         listed + ". Could not export to .nex"});
      EXPECT_EQ(ReadFile("out.nex"), "earlier");
      EXPECT_TRUE(ui.statuses().empty());
    }
  }
}

TEST(Hickory, MemberAndPopulationNamesAreQuotedAsTheTaxa) {
  ScratchDir dir;
  Program p;
  Named(p, {"a b", "c"});
  // The population name holds a blank, so it must be quoted like a taxon.
  SetGroups(p, {{"AllData/Pop 1", {"a b"}}, {"AllData/P2", {"c"}}});
  ScriptedUi ui;
  ui.QueueFile("h.nex");
  RunMenu(p, ui, {"File", "Export", "Hickory (Nexus)"});
  const std::string file = ReadFile("h.nex");
  // The Hickory layout ends each population's label with ':', a population but the last with ',',
  // and the last with ';'.
  EXPECT_NE(file.find(Lines({"TAXLABELS", "'a b'", "c", ";"})), std::string::npos) << file;
  EXPECT_NE(file.find(Lines({"'Pop 1':", "'a b' 1 0 ,", "P2:", "c ? 1 ;", "END;"})),
            std::string::npos)
      << file;
}

// Every export menu item, each run against the same clashing names below.
const std::vector<std::string> kAllExports = {"Nexus",     "Arlequin Project", "GenePop",
                                              "NTSyspc",   "List of OTUs",     "SynTax",
                                              "Structure", "Hickory (Nexus)",  "hindex"};

TEST(CutTwins, EveryExportRefusesNamesTheCutMadeEqual) {
  // The name is exactly 20 characters long, the length names are cut to.
  const std::string cut = "abcdefghijklmnopqrst";  // what remains of two longer names
  for (const auto& item : kAllExports) {
    SCOPED_TRACE(item);
    ScratchDir dir;
    Program p;
    // Two individuals carry the same full-length name, which is taken as the result of a cut.
    Named(p, {cut, "x", cut, "y"});
    // Groups are defined so the exports that need populations reach the name check.
    SetGroups(p, {{"AllData/P1", {cut, "x"}}, {"AllData/P2", {"y"}}});
    ScriptedUi ui;
    ui.QueueFile("out.txt");
    RunMenu(p, ui, {"File", "Export", item});
    EXPECT_EQ(ErrorsShown(ui),
              std::vector<std::string>{"Several individuals share each of these names, cut to 20 "
                                       "characters: " +
                                       cut +
                                       ". A reader of the file could not tell them apart; nothing "
                                       "was exported."});
    // The directory stays empty: no output file and no temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(ui.statuses().empty());
  }
}

TEST(CutTwins, OnlyNamesOfTheFullLengthCount) {
  // Shorter equal names were equal before any cut: the data set allows them.
  EXPECT_TRUE(CutTwins({"a", "a", "bb", "bb"}).empty());
  const std::string full(20, 'n');
  // A full-length name that appears three times is reported once; "a" appears twice but is short.
  EXPECT_EQ(CutTwins({full, "a", full, full, "a"}), std::vector<std::string>{full});
}

TEST(Separators, GenePopRefusesCommasAndStructureBlanks) {
  struct Case {
    const char* item;
    std::vector<std::string> names;
    std::string locus;  // the name of locus 2
    std::string message;
  };
  // Locus names are checked as well as individual names. Structure treats a tab as a blank, and
  // when both kinds fail the individuals are listed before the loci.
  const Case cases[] = {
      {"GenePop",
       {"a,b", "c"},
       "L2",
       "A GenePop file ends a name at a comma, which these names "
       "hold: a,b. Could not export."},
      {"GenePop",
       {"a", "c"},
       "L,2",
       "A GenePop file ends a name at a comma, which these names "
       "hold: L,2. Could not export."},
      {"Structure",
       {"a b", "c"},
       "L2",
       "A Structure file ends a name at a blank, which these "
       "names hold: a b. Could not export."},
      {"Structure",
       {"a", "c\td"},
       "L 2",
       "A Structure file ends a name at a blank, which these "
       "names hold: c\td, L 2. Could not export."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ScratchDir dir;
    Program p;
    Named(p, c.names);
    // Index 1 is locus 2, which SetNamedData named "L2".
    p.data.LocusLabels[1] = c.locus;
    ScriptedUi ui;
    ui.QueueFile("out.txt");
    // Edit1 is the field Structure's ploidy box reads.
    ui.QueueFields({{"Edit1", "2"}});
    RunMenu(p, ui, {"File", "Export", c.item});
    EXPECT_EQ(ErrorsShown(ui), std::vector<std::string>{c.message});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

}  // namespace
}  // namespace velk
