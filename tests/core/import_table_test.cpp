// The table importer: delimiters, quotes, orientation, names, populations, codes, line ends, and
// every refusal with the line, column and value it names.
#include <gtest/gtest.h>

#include "import_test_util.h"

namespace velk {
namespace {

using testing::ImportText;
using testing::IndivRows;
using testing::Populations;

// One text that must import, with the labels, rows per individual and ordered populations
// expected.
struct GoodCase {
  const char* what;
  std::string text;
  ImportOptions options;
  std::vector<std::string> indivs;
  std::vector<std::string> loci;
  std::vector<std::string> rows;  // per individual, '1' '0' '?'
  Populations populations;
};

// Individuals in columns: each row after the first is a locus, and the first row names the
// individuals.
ImportOptions Columns() {
  ImportOptions o;
  o.individuals_in_rows = false;
  return o;
}
// Names the population column, or row, by its header text or by a 1-based position; "0" is
// refused.
ImportOptions Population(const std::string& p) {
  ImportOptions o;
  o.population = p;
  return o;
}
// Sets the presence and absence codes and replaces the missing list; chosen codes take precedence
// over the default missing ones, so "-" can mean absence.
ImportOptions Codes(const std::string& presence, const std::string& absence,
                    std::vector<std::string> missing) {
  ImportOptions o;
  o.presence = presence;
  o.absence = absence;
  o.missing = std::move(missing);
  return o;
}
// Equal names get the suffixes "_2", "_3" and so on instead of being refused, and a note counts
// them.
ImportOptions Unique() {
  ImportOptions o;
  o.unique_names = true;
  return o;
}

TEST(ImportTable, ReadsEachLayout) {
  // By default "-", "NA", "?", "9", "-9" and empty cells read as missing. A header one field
  // shorter than the rows names only loci, and without a header the defaults are OTU1… and
  // Locus1…. Names are cut to 20 characters, and a suffix cuts the stem further so that 18
  // characters plus "_2" still fit. An empty population cell leaves that individual in no group.
  const std::vector<GoodCase> cases = {
      {"comma, header, names",
       "name,L1,L2,L3\nA,1,0,-\nB,0,1,1\n",
       {},
       {"A", "B"},
       {"L1", "L2", "L3"},
       {"10?", "011"},
       {}},
      {"semicolon, BOM, CR LF",
       "\xEF\xBB\xBFname;L1;L2\r\nA;1;NA\r\nB;0;?\r\n",
       {},
       {"A", "B"},
       {"L1", "L2"},
       {"1?", "0?"},
       {}},
      {"tab, lone CR",
       "id\tx\ty\rA\t1\t0\rB\t9\t-9\r",
       {},
       {"A", "B"},
       {"x", "y"},
       {"10", "??"},
       {}},
      {"blanks, empty lines",
       "\n  n   a b\n\nA  1 0 \n B 0  0\n\n",
       {},
       {"A", "B"},
       {"a", "b"},
       {"10", "00"},
       {}},
      {"empty cells missing",
       "n,a,b,c\nA,,1,\nB,0,,1",
       {},
       {"A", "B"},
       {"a", "b", "c"},
       {"?1?", "0?1"},
       {}},
      {"no header, no names",
       "1,0,1\n0,1,?\n",
       {},
       {"OTU1", "OTU2"},
       {"Locus1", "Locus2", "Locus3"},
       {"101", "01?"},
       {}},
      {"names, no header",
       "A,1,0\nB,0,1\n",
       {},
       {"A", "B"},
       {"Locus1", "Locus2"},
       {"10", "01"},
       {}},
      {"header without a corner",
       "L1,L2\nA,1,0\nB,0,1\n",
       {},
       {"A", "B"},
       {"L1", "L2"},
       {"10", "01"},
       {}},
      {"individuals in columns",
       "marker,A,B,C\nm1,1,0,?\nm2,0,0,1\n",
       Columns(),
       {"A", "B", "C"},
       {"m1", "m2"},
       {"10", "00", "?1"},
       {}},
      {"quoted fields",
       "\"na,me\",\"L \"\"1\"\"\"\n\"x,y\", 1\n\"z\" ,\"0\"\n",
       {},
       {"x,y", "z"},
       {"L \"1\""},
       {"1", "0"},
       {}},
      {"quoted line break",
       "n,L1\n\"two\nlines\",1\nB,0\n",
       {},
       {"two\nlines", "B"},
       {"L1"},
       {"1", "0"},
       {}},
      {"population column found by name",
       "name,Population,L1\nA,P1,1\nB,P2,0\nC,P1,1\n",
       {},
       {"A", "B", "C"},
       {"L1"},
       {"1", "0", "1"},
       {{"P1", {"A", "C"}}, {"P2", {"B"}}}},
      {"population by header name",
       "name,L1,site\nA,1,north\nB,0,south\nC,1,\n",
       Population("site"),
       {"A", "B", "C"},
       {"L1"},
       {"1", "0", "1"},
       {{"north", {"A"}}, {"south", {"B"}}}},
      {"population by position",
       "A,p,1,0\nB,q,0,0\nC,q,1,1\n",
       Population("2"),
       {"A", "B", "C"},
       {"Locus1", "Locus2"},
       {"10", "00", "11"},
       {{"p", {"A"}}, {"q", {"B", "C"}}}},
      {"population row, individuals in columns",
       [] { return std::string("m,A,B\npop,x,y\nm1,1,0\n"); }(),
       [] {
         // Starts from Columns() so the individuals stay in columns, then names the population row
         // by its first cell, "pop".
         ImportOptions o = Columns();
         o.population = "pop";
         return o;
       }(),
       {"A", "B"},
       {"m1"},
       {"1", "0"},
       {{"x", {"A"}}, {"y", {"B"}}}},
      {"chosen codes outrank the missing defaults",
       "n,a,b,c\nA,+,-,x\nB,-,+,+\n",
       Codes("+", "-", {"x"}),
       {"A", "B"},
       {"a", "b", "c"},
       {"10?", "011"},
       {}},
      {"longer codes",
       "n,a,b\nA,yes,no\nB,no,unknown\n",
       Codes("yes", "no", {"unknown"}),
       {"A", "B"},
       {"a", "b"},
       {"10", "0?"},
       {}},
      {"names cut to 20 characters",
       "n,L1\nABCDEFGHIJKLMNOPQRSTUVWXYZ,1\n",
       {},
       {"ABCDEFGHIJKLMNOPQRST"},
       {"L1"},
       {"1"},
       {}},
      {"equal names made unique",
       "n,L1\nA,1\nA,0\nA,1\n",
       Unique(),
       {"A", "A_2", "A_3"},
       {"L1"},
       {"1", "0", "1"},
       {}},
      {"a suffix keeps to 20 characters",
       "n,L1\nABCDEFGHIJKLMNOPQRSTU,1\nABCDEFGHIJKLMNOPQRSTV,0\n",
       Unique(),
       {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQR_2"},
       {"L1"},
       {"1", "0"},
       {}},
      {"a last line without a line end", "n,L1,L2\nA,1,0", {}, {"A"}, {"L1", "L2"}, {"10"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = ImportText(ImportFormat::Table, c.text, c.options);
    ASSERT_TRUE(r.data) << r.problem.message;
    EXPECT_EQ(r.data->indiv_labels, c.indivs);
    EXPECT_EQ(r.data->locus_labels, c.loci);
    EXPECT_EQ(IndivRows(*r.data), c.rows);
    EXPECT_EQ(r.data->populations, c.populations);
  }
}

// Only the second A changes here, and the note names the first name that was changed.
TEST(ImportTable, NotesNamesMadeUnique) {
  const auto r = ImportText(ImportFormat::Table, "n,L1\nA,1\nA,0\n", Unique());
  ASSERT_TRUE(r.data) << r.problem.message;
  ASSERT_EQ(r.data->notes.size(), 1u);
  EXPECT_EQ(r.data->notes[0], "Import: 1 individual name made unique by a suffix (first: \"A_2\")");
}

// A file that must be refused, with the place and value its problem reports; a line or column of 0
// means that part is not named.
struct BadCase {
  const char* what;
  std::string text;
  ImportOptions options;
  uint64_t line, column;
  std::string value;
  std::string says;  // a part of the message
};

TEST(ImportTable, RefusesBadInputNamingThePlace) {
  const std::vector<BadCase> cases = {
      {"a value that is no code",
       "n,L1,L2\nA,1,0\nB,0,x\n",
       {},
       3,
       3,
       "x",
       "\"x\" is neither presence (\"1\"), absence (\"0\") nor missing"},
      {"a two-character cell", "n,L1\nA,1\nB,10\n", {}, 3, 2, "10", "\"10\" is neither"},
      {"a row too short",
       "n,L1,L2\nA,1,0\nB,0\n",
       {},
       3,
       0,
       "",
       "this row has 2 fields where the first row has 3"},
      {"a header of another width",
       "n,L1,L2,L3\nA,1,0\n",
       {},
       2,
       0,
       "",
       "the header row has 4 fields but this row has 3"},
      {"two equal names",
       "n,L1\nA,1\nB,0\nA,1\n",
       {},
       4,
       1,
       "A",
       "two individual names would be equal: \"A\" (line 2) and \"A\" (line 4)"},
      {"names equal once cut",
       "n,L1\nABCDEFGHIJKLMNOPQRSTx,1\nABCDEFGHIJKLMNOPQRSTy,0\n",
       {},
       3,
       1,
       "ABCDEFGHIJKLMNOPQRSTy",
       "(names are cut to 20 characters)"},
      {"two equal locus names", "n,L1,L1\nA,1,0\n", {}, 1, 3, "L1", "two locus names"},
      {"text after a closing quote",
       "n,L1\n\"A\"x,1\n",
       {},
       2,
       1,
       "",
       "text after the closing quote"},
      {"a quote never closed", "n,L1\n\"A,1\n", {}, 2, 1, "", "not closed before the end"},
      {"no such population column", "n,L1\nA,1\n", Population("pop"), 1, 0, "pop",
       "no column named \"pop\""},
      {"population column out of range", "n,L1\nA,1\n", Population("5"), 2, 0, "5",
       "no population column 5"},
      {"population column 0", "n,L1\nA,1\n", Population("0"), 0, 0, "0", "counted from 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = ImportText(ImportFormat::Table, c.text, c.options);
    ASSERT_FALSE(r.data);
    // The problem names the file that was read, the scratch path that ImportText wrote.
    EXPECT_EQ(r.problem.file, r.path);
    EXPECT_EQ(r.problem.line, c.line);
    EXPECT_EQ(r.problem.column, c.column);
    EXPECT_EQ(r.problem.value, c.value);
    EXPECT_NE(r.problem.message.find(c.says), std::string::npos) << r.problem.message;
    std::string place = r.path;
    if (c.line) place += ", line " + std::to_string(c.line);
    if (c.column) place += ", column " + std::to_string(c.column);
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the place.
    EXPECT_EQ(r.problem.message.rfind(place + ": ", 0), 0u) << r.problem.message;
  }
}

TEST(ImportTable, RefusesMoreIndividualsThanADataSetHolds) {
  std::string text;
  // The rows of "1,0" have no header and no names, so each one is an individual with two loci.
  for (int k = 0; k < 65536; ++k) text += "1,0\n";
  const auto r = ImportText(ImportFormat::Table, text);
  ASSERT_FALSE(r.data);
  EXPECT_EQ(r.problem.line, 65536u);
  // The counts in the message carry thousands separators, and the refusal falls on the first row
  // past the limit.
  EXPECT_EQ(r.problem.message,
            r.path + ", line 65536: 65,536 individuals; at most 65,535 are read");
  // Drops the last "1,0\n", 4 bytes, leaving exactly 65,535 rows.
  text.resize(text.size() - 4);  // 65535 rows read
  const auto ok = ImportText(ImportFormat::Table, text);
  ASSERT_TRUE(ok.data) << ok.problem.message;
  EXPECT_EQ(ok.data->indiv_count, 65535u);
  // Default names count from OTU1, so the last one is OTU65535.
  EXPECT_EQ(ok.data->indiv_labels.back(), "OTU65535");
}

TEST(ImportTable, ResolvesWhatItDetects) {
  struct Case {
    const char* what;
    std::string text;
    char delimiter;
    bool header, names;
    std::string population;
  };
  // A tab-separated line wins over commas inside its fields, a text of numbers only has no header
  // and no names, and a header cell such as "POP" becomes the population option in its own
  // spelling.
  const std::vector<Case> cases = {
      {"comma", "n,a,b\nA,1,0\n", ',', true, true, ""},
      {"semicolon", "n;a;b\nA;1;0\n", ';', true, true, ""},
      {"tab before a comma in names", "n\ta,b\tc\nA\t1\t0\n", '\t', true, true, ""},
      {"blanks", "1 0 1\n0 0 1\n", ' ', false, false, ""},
      {"population header", "name,POP,a\nA,x,1\n", ',', true, true, "POP"},
  };
  testing::ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("t.txt");
    testing::WriteFile(path, c.text);
    // Empty options leave everything to detection; individuals stay in rows in every case.
    const auto o = ResolveImport(ImportFormat::Table, path, {});
    EXPECT_EQ(o.delimiter, c.delimiter);
    EXPECT_EQ(o.header, c.header);
    EXPECT_EQ(o.names, c.names);
    EXPECT_EQ(o.population, c.population);
    EXPECT_TRUE(o.individuals_in_rows);
  }
}

TEST(ImportTable, PreviewShowsTheFirstCellsAndCounts) {
  testing::ScratchDir dir;
  const std::string path = dir.File("t.csv");
  testing::WriteFile(path, "n,pop,a,b,c\nA,p,1,0,?\nB,q,0,1,1\nC,p,1,1,1\n");
  // The preview gives only 2 row names, 2 column names and a 2 by 2 corner of cells, while the
  // counts cover the whole file: 3 individuals, 3 loci (the pop column is not one) and the 2
  // groups p and q.
  const auto p = PreviewImport(ImportFormat::Table, path, {}, 2, 2);
  EXPECT_FALSE(p.problem);
  EXPECT_EQ(p.individuals, 3u);
  EXPECT_EQ(p.loci, 3u);
  EXPECT_EQ(p.groups, 2u);
  EXPECT_EQ(p.row_names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(p.column_names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.cells, (std::vector<std::vector<char>>{{'1', '0'}, {'0', '1'}}));

  testing::WriteFile(path, "n,a\nA,1\nB,2\n");
  const auto bad = PreviewImport(ImportFormat::Table, path, {});
  ASSERT_TRUE(bad.problem);
  EXPECT_EQ(bad.problem->line, 3u);
  EXPECT_EQ(bad.problem->value, "2");
}

}  // namespace
}  // namespace velk
