// The GenAlEx, Structure and FSTAT importers: a good file of each layout, VELK's own Structure
// export read back, and every refusal with the line, column and value it names.
#include <gtest/gtest.h>

#include <sstream>

#include "core_test_util.h"
#include "export/popgen.h"
#include "import_test_util.h"

namespace velk {
namespace {

using testing::ImportText;
using testing::IndivRows;
using testing::Populations;

// One file that must import: its text and options, then the labels, the rows of '1', '0', '?' per
// individual, and the ordered population list expected.
struct GoodCase {
  const char* what;
  ImportFormat format;
  std::string text;
  ImportOptions options;
  std::vector<std::string> indivs, loci, rows;
  Populations populations;
};

// Options whose missing codes are exactly m; the GenAlEx case below uses it so that "9" reads as
// missing instead of being refused.
ImportOptions Missing(std::vector<std::string> m) {
  ImportOptions o;
  o.missing = std::move(m);
  return o;
}
// Options fixing n lines per individual for Structure; an empty population argument leaves the
// default population setting in place, so Lines(2) sets only the line count.
ImportOptions Lines(int n, std::string population = "") {
  ImportOptions o;
  o.lines = n;
  if (!population.empty()) o.population = population;
  return o;
}

const std::string kGenAlEx =
    "3,4,2,2,2\n"
    "Beans,,,North,South\n"
    "Sample,Pop,L1,L2,L3\n"
    "a1,North,1,0,-1\n"
    "a2,North,0,0,1\n"
    "b1,South,1,1,1\n"
    "b2,South,,0,0\n";

TEST(ImportFormats, ReadsGoodFiles) {
  const std::vector<GoodCase> cases = {
      {"GenAlEx",
       ImportFormat::GenAlEx,
       kGenAlEx,
       {},
       {"a1", "a2", "b1", "b2"},
       {"L1", "L2", "L3"},
       {"10?", "001", "111", "?00"},
       {{"North", {"a1", "a2"}}, {"South", {"b1", "b2"}}}},
      {"GenAlEx padded by a spreadsheet, CR LF",
       ImportFormat::GenAlEx,
       "2,2,1,2,,\r\nT,,,P,,\r\nS,Pop,x,y,,\r\ns1,P,1,0,,\r\ns2,P,0,1,,\r\n,,,,,\r\n",
       {},
       {"s1", "s2"},
       {"x", "y"},
       {"10", "01"},
       {{"P", {"s1", "s2"}}}},
      {"GenAlEx with a chosen missing code",
       ImportFormat::GenAlEx,
       "1,1,1,1\nT,,,P\nS,Pop,x\ns1,P,9\n",
       Missing({"9"}),
       {"s1"},
       {"x"},
       {"?"},
       {{"P", {"s1"}}}},
      {"Structure, two lines per individual",
       ImportFormat::Structure,
       "L1 L2 L3\nA 1 1 0 -9\nA 1 -9 0 -9\nB 2 0 -9 1\nB 2 0 -9 -9\n",
       {},
       {"A", "B"},
       {"L1", "L2", "L3"},
       {"10?", "0?1"},
       {{"Pop1", {"A"}}, {"Pop2", {"B"}}}},
      {"Structure, one line of 1 / 0, tabs",
       ImportFormat::Structure,
       "L1\tL2\nA\t1\t0\nB\t-9\t1\n",
       {},
       {"A", "B"},
       {"L1", "L2"},
       {"10", "?1"},
       {}},
      {"Structure, one line with populations",
       ImportFormat::Structure,
       "L1 L2\nA 3 1 0\nB 0 0 0\nC 3 1 1\n",
       Lines(1, "yes"),
       {"A", "B", "C"},
       {"L1", "L2"},
       {"10", "00", "11"},
       {{"Pop3", {"A", "C"}}}},
      {"Structure without locus names",
       ImportFormat::Structure,
       "A 1 0\nB 0 -9\n",
       [] {
         // With the header off, the first line "A 1 0" is read as an individual, and the loci take
         // the names Locus1 and Locus2.
         ImportOptions o;
         o.header = false;
         return o;
       }(),
       {"A", "B"},
       {"Locus1", "Locus2"},
       {"10", "0?"},
       {}},
      {"FSTAT",
       ImportFormat::Fstat,
       "2 3 2 1\nloc1\nloc2\nloc3\n1 2 1 0\n1 1 1 2\n2 02 01 00\n",
       {},
       {"OTU1", "OTU2", "OTU3"},
       {"loc1", "loc2", "loc3"},
       {"10?", "001", "10?"},
       {{"Pop1", {"OTU1", "OTU2"}}, {"Pop2", {"OTU3"}}}},
      {"FSTAT, an individual over two lines",
       ImportFormat::Fstat,
       "1 2 2 1\na\nb\n1 2\n 1\n",
       {},
       {"OTU1"},
       {"a", "b"},
       {"10"},
       {{"Pop1", {"OTU1"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = ImportText(c.format, c.text, c.options);
    // A failed read ends the whole test here, since the checks below dereference data; the problem
    // message is printed with the failure.
    ASSERT_TRUE(r.data) << r.problem.message;
    EXPECT_EQ(r.data->indiv_labels, c.indivs);
    EXPECT_EQ(r.data->locus_labels, c.loci);
    EXPECT_EQ(IndivRows(*r.data), c.rows);
    // Populations compare as an ordered list of name and member pairs, so the order of the groups
    // and of their members both count.
    EXPECT_EQ(r.data->populations, c.populations);
  }
}

// Each export is read back with default options, so detection alone must work out every layout the
// exporter writes, for ploidy 1, 2 and 3 and the 0/0 absence variant.
TEST(ImportFormats, ReadsBackVelksOwnStructureExport) {
  // Three individuals over four loci, one string per individual with '?' as missing; C is missing
  // at three of them.
  const DataSet d =
      testing::MakeDataSet({"10?1", "0110", "???0"}, {"A", "B", "C"}, {"m1", "m2", "m3", "m4"});
  struct Case {
    unsigned ploidy;
    bool absence_00;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE("ploidy " + std::to_string(c.ploidy) + (c.absence_00 ? ", 0/0" : ""));
    std::ostringstream out;
    testing::RecordingReporter reporter;
    // The export must end Complete, or the read-back would be testing a cut-off file.
    ASSERT_EQ(ExportStructure(out, d, {}, static_cast<uint8_t>(c.ploidy), c.absence_00, reporter),
              ExportEnd::Complete);
    const auto r = ImportText(ImportFormat::Structure, out.str());
    ASSERT_TRUE(r.data) << r.problem.message << "\n" << out.str();
    EXPECT_EQ(r.data->indiv_labels, d.IndivLabels);
    EXPECT_EQ(r.data->locus_labels, d.LocusLabels);
    // The cells must equal DataMatrix, so the reader keeps the data set's own cell order and
    // codes.
    EXPECT_TRUE(r.data->cells == d.DataMatrix);
    EXPECT_TRUE(r.data->populations.empty());
  }
}

TEST(ImportFormats, ResolvesStructureLayouts) {
  struct Case {
    std::string text;
    int lines;
    std::string population, absence;
  };
  // Each text has two loci. Three fields mean a label and two values; five fields holding 1, 2 and
  // -9 mean two values per locus with 2 as absence; "4 1 2" adds a population column. A label
  // repeated on the next line means two lines per individual, with a population column only when
  // there are more fields than a label plus the loci.
  const std::vector<Case> cases = {
      {"a b\nX 1 0\nY 0 1\n", 1, "no", "0"},      {"a b\nX 1 -9 2 -9\nY 2 2 1 -9\n", 1, "no", "2"},
      {"a b\nX 4 1 2\nY 4 2 2\n", 1, "yes", "2"}, {"a b\nX 1 1 0\nX 1 -9 0\n", 2, "yes", "0"},
      {"a b\nX 1 0\nX -9 0\n", 2, "no", "0"},
  };
  // One scratch file is rewritten for every case.
  testing::ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    testing::WriteFile(dir.File("s.str"), c.text);
    // Empty options leave every setting to detection.
    const auto o = ResolveImport(ImportFormat::Structure, dir.File("s.str"), {});
    EXPECT_EQ(o.lines, c.lines);
    EXPECT_EQ(o.population, c.population);
    EXPECT_EQ(o.absence, c.absence);
    // Each text starts with the locus-name line "a b", which detection must take as a header.
    EXPECT_TRUE(o.header);
  }
}

TEST(ImportFormats, RefuseBadInputNamingThePlace) {
  struct Case {
    const char* what;
    ImportFormat format;
    std::string text;
    ImportOptions options;
    uint64_t line, column;
    std::string value, says;
  };
  const std::vector<Case> cases = {
      {"GenAlEx: counts not numbers",
       ImportFormat::GenAlEx,
       "x,1,1,1\n",
       {},
       1,
       1,
       "x",
       "\"x\" is not a number (the number of loci)"},
      {"GenAlEx: sizes against samples",
       ImportFormat::GenAlEx,
       "1,3,2,1,1\nT,,,P,Q\n",
       {},
       1,
       0,
       "",
       "the population sizes add up to 2, not to the 3 samples"},
      {"GenAlEx: too few locus names",
       ImportFormat::GenAlEx,
       "2,1,1,1\nT,,,P\nS,Pop,x\n",
       {},
       3,
       0,
       "",
       "the header line has 1 locus names where the first line says 2"},
      {"GenAlEx: a bad band",
       ImportFormat::GenAlEx,
       "1,1,1,1\nT,,,P\nS,Pop,x\ns,P,2\n",
       {},
       4,
       3,
       "2",
       "\"2\" is neither presence"},
      {"GenAlEx: an unnamed population",
       ImportFormat::GenAlEx,
       "1,1,1,1\nT,,,P\nS,Pop,x\ns,Q,1\n",
       {},
       4,
       2,
       "Q",
       "the population \"Q\" is not named on line 2"},
      {"GenAlEx: fewer samples",
       ImportFormat::GenAlEx,
       "1,2,1,2\nT,,,P\nS,Pop,x\ns,P,1\n",
       {},
       4,
       0,
       "",
       "the file has 1 sample lines where the first line says 2"},
      {"GenAlEx: more samples",
       ImportFormat::GenAlEx,
       "1,1,1,1\nT,,,P\nS,Pop,x\ns,P,1\nt,P,0\n",
       {},
       5,
       0,
       "",
       "more sample lines than the 1"},
      {"GenAlEx: ends early",
       ImportFormat::GenAlEx,
       "1,1,1,1\n",
       {},
       1,
       0,
       "",
       "the file ends before the title line"},
      {"Structure: a short line",
       ImportFormat::Structure,
       "a b\nX 1 0\nY 1\n",
       {},
       3,
       0,
       "",
       "this line has 2 fields where 3 are needed"},
      {"Structure: a bad value",
       ImportFormat::Structure,
       "a b\nX 1 0\nY 1 3\n",
       {},
       3,
       3,
       "3",
       "\"3\" is neither presence (\"1\"), absence (\"0\") nor missing"},
      {"Structure: a second line of another label", ImportFormat::Structure, "a\nX 1\nY 0\n",
       Lines(2), 3, 1, "Y", "must repeat the label and population of line 2"},
      {"Structure: a lone first line", ImportFormat::Structure, "a\nX 1\nX 0\nY 1\n", Lines(2), 4,
       0, "", "the file ends before the second line"},
      {"Structure: equal labels", ImportFormat::Structure, "a\nX 1\nX 0\n", Lines(1), 3, 1, "X",
       "two individual names would be equal"},
      {"FSTAT: a short header",
       ImportFormat::Fstat,
       "2 3 2\n",
       {},
       1,
       0,
       "",
       "the header line holds 3 numbers where 4 are needed"},
      {"FSTAT: a population out of range",
       ImportFormat::Fstat,
       "2 1 2 1\na\n3 1\n",
       {},
       3,
       1,
       "3",
       "\"3\" is no population number from 1 to 2"},
      {"FSTAT: a bad code",
       ImportFormat::Fstat,
       "1 2 2 1\na\nb\n1 1 3\n",
       {},
       4,
       3,
       "3",
       "\"3\" is neither presence (\"2\"), absence (\"1\") nor missing (\"0\")"},
      {"FSTAT: an individual cut short",
       ImportFormat::Fstat,
       "1 2 2 1\na\nb\n1 1 2\n1 2\n",
       {},
       5,
       0,
       "",
       "the file ends inside this individual: 1 of 2 codes"},
      {"FSTAT: missing locus names",
       ImportFormat::Fstat,
       "1 3 2 1\na\nb\n",
       {},
       3,
       0,
       "",
       "the file ends before the last locus name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = ImportText(c.format, c.text, c.options);
    ASSERT_FALSE(r.data);
    EXPECT_EQ(r.problem.line, c.line);
    EXPECT_EQ(r.problem.column, c.column);
    EXPECT_EQ(r.problem.value, c.value);
    // Only part of the message is matched, so the words around it may change without failing the
    // test.
    EXPECT_NE(r.problem.message.find(c.says), std::string::npos) << r.problem.message;
  }
}

}  // namespace
}  // namespace velk
