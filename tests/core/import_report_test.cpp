// The marker report importer: the "*" rows, the header, populations, filters and notes, every
// refusal with its place, and agreement with the plain reference reading on random reports.
#include <gtest/gtest.h>

#include <random>

#include "core/import/import_common.h"
#include "import_test_util.h"
#include "reference_report.h"

namespace velk {
namespace {

using testing::ImportText;
using testing::IndivRows;
using testing::Populations;

// Three samples, four markers; "*" rows: plate, then population.
const std::string kReport =
    "*,*,*,*,Plate1,Plate1,Plate2\n"
    "*,*,*,*,north,south,north\n"
    "CloneID,CallRate,OneRatio,Reproducibility,S1,S2,S3\n"
    "m1,1.000,0.667,1.000,1,0,1\n"
    "m2,0.667,0.5,0.950,-,1,0\n"
    "m3,1.000,0.333,0.980,0,0,1\n"
    "m4,0.333,1,1.000,-,-,1\n";

// Report options: a population row number only when non-empty, and the call-rate and
// reproducibility filters only when above 0, so Opt() leaves all three unset.
ImportOptions Opt(std::string population = "", double call = 0, double rep = 0) {
  ImportOptions o;
  if (!population.empty()) o.population = population;
  if (call > 0) o.min_call_rate = call;
  if (rep > 0) o.min_reproducibility = rep;
  return o;
}

TEST(ImportReport, ReadsReports) {
  struct Case {
    const char* what;
    std::string text;
    ImportOptions options;
    std::vector<std::string> samples, markers, rows;
    Populations populations;
    std::vector<std::string> notes;
  };
  // Samples are columns, so S1 reads m1 to m4 as 1, -, 0, - and gives "1?0?". At a call rate of
  // 0.9, m2 (0.667) and m4 (0.333) go. At a reproducibility of 0.97, only m2 (0.950) goes. With
  // both filters, 0.5 drops only m4 by call rate, and m2, which passes that, is counted under
  // reproducibility, so each note names one marker.
  const std::vector<Case> cases = {
      {"the layout",
       kReport,
       {},
       {"S1", "S2", "S3"},
       {"m1", "m2", "m3", "m4"},
       {"1?0?", "010?", "1011"},
       {},
       {}},
      {"populations from the second \"*\" row",
       kReport,
       Opt("2"),
       {"S1", "S2", "S3"},
       {"m1", "m2", "m3", "m4"},
       {"1?0?", "010?", "1011"},
       {{"north", {"S1", "S3"}}, {"south", {"S2"}}},
       {}},
      {"minimum call rate",
       kReport,
       Opt("", 0.9),
       {"S1", "S2", "S3"},
       {"m1", "m3"},
       {"10", "00", "11"},
       {},
       {"Import: 2 markers below the minimum call rate 0.90 left out"}},
      {"minimum reproducibility",
       kReport,
       Opt("", 0, 0.97),
       {"S1", "S2", "S3"},
       {"m1", "m3", "m4"},
       {"10?", "00?", "111"},
       {},
       {"Import: 1 marker below the minimum reproducibility 0.97 left out"}},
      {"both filters",
       kReport,
       Opt("", 0.5, 0.97),
       {"S1", "S2", "S3"},
       {"m1", "m3"},
       {"10", "00", "11"},
       {},
       {"Import: 1 marker below the minimum call rate 0.50 left out",
        "Import: 1 marker below the minimum reproducibility 0.97 left out"}},
      {"no \"*\" rows",
       "AlleleID,AlleleSequence,CallRate,A,B\nx,ACGT,1,1,0\ny,TTGA,1,-,1\n",
       {},
       {"A", "B"},
       {"x", "y"},
       {"1?", "01"},
       {},
       {}},
      {"tabs and CR LF",
       "*\t*\tp\tq\r\nID\tPIC\tA\tB\r\nm\t0.5\t1\t0\r\n",
       {},
       {"A", "B"},
       {"m"},
       {"1", "0"},
       {},
       {}},
      {"quotes and blanks take the general path",
       "*,*,x,y\n\"Clone, ID\",PIC,\"A\",B\n\"m,1\",0.5, 1 ,\"0\"\nm2,0.1,,NA\n",
       {},
       {"A", "B"},
       {"m,1", "m2"},
       {"1?", "0?"},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = ImportText(ImportFormat::Report, c.text, c.options);
    ASSERT_TRUE(r.data) << r.problem.message;
    EXPECT_EQ(r.data->indiv_labels, c.samples);
    EXPECT_EQ(r.data->locus_labels, c.markers);
    EXPECT_EQ(IndivRows(*r.data), c.rows);
    EXPECT_EQ(r.data->populations, c.populations);
    // Notes are compared in full and in order, call rate before reproducibility.
    EXPECT_EQ(r.data->notes, c.notes);
  }
}

TEST(ImportReport, RefusesBadInputNamingThePlace) {
  struct Case {
    const char* what;
    std::string text;
    ImportOptions options;
    uint64_t line, column;
    std::string value, says;
  };
  // Some refusals need an option to arise: a missing CallRate column counts only when a minimum
  // call rate is set, and a population row "x" is refused with neither line nor column because it
  // names no place in the file. Every "*" row must have as many "*" columns as the first.
  const std::vector<Case> cases = {
      {"a cell that is no code",
       "*,*,a,b\nID,PIC,A,B\nm1,0.5,1,0\nm2,0.5,0,2\n",
       {},
       4,
       4,
       "2",
       "\"2\" is neither presence (\"1\"), absence (\"0\") nor missing"},
      {"a short marker row",
       "*,*,a,b\nID,PIC,A,B\nm1,0.5,1\n",
       {},
       3,
       0,
       "",
       "this marker row has 3 fields where the header row has 4"},
      {"a long marker row",
       "*,*,a,b\nID,PIC,A,B\nm1,0.5,1,0,1\n",
       {},
       3,
       0,
       "",
       "this marker row has 5 fields where the header row has 4"},
      {"no CallRate column", "*,*,a\nID,PIC,A\nm,1,1\n", Opt("", 0.5), 2, 0, "",
       "no CallRate column"},
      {"a call rate that is no number", "*,*,a\nID,CallRate,A\nm,high,1\n", Opt("", 0.5), 3, 2,
       "high", "\"high\" in the CallRate column is not a number"},
      {"no such \"*\" row", "*,*,a\nID,PIC,A\nm,1,1\n", Opt("3"), 2, 0, "3",
       "no \"*\" row 3 to name populations: the report has 1"},
      {"a population row that is no number", "*,*,a\nID,PIC,A\n", Opt("x"), 0, 0, "x",
       "the population row is the 1-based number"},
      {"\"*\" rows of other widths",
       "*,*,a\n*,b,c\nID,PIC,A\n",
       {},
       2,
       2,
       "b",
       "this \"*\" row has 1 \"*\" columns where the first has 2"},
      {"equal sample names",
       "*,*,a,b\nID,PIC,A,A\nm,1,1,0\n",
       {},
       2,
       4,
       "A",
       "two sample names would be equal"},
      {"no header", "*,*,a\n\n", {}, 0, 0, "", "no header row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = ImportText(ImportFormat::Report, c.text, c.options);
    ASSERT_FALSE(r.data);
    EXPECT_EQ(r.problem.line, c.line);
    EXPECT_EQ(r.problem.column, c.column);
    EXPECT_EQ(r.problem.value, c.value);
    EXPECT_NE(r.problem.message.find(c.says), std::string::npos) << r.problem.message;
  }
}

// Checks the counts, cells, labels and populations; notes are left out of the comparison.
void ExpectSame(const ImportedData& a, const ImportedData& b) {
  EXPECT_EQ(a.indiv_count, b.indiv_count);
  EXPECT_EQ(a.locus_count, b.locus_count);
  EXPECT_TRUE(a.cells == b.cells);
  EXPECT_EQ(a.indiv_labels, b.indiv_labels);
  EXPECT_EQ(a.locus_labels, b.locus_labels);
  EXPECT_EQ(a.populations, b.populations);
}

TEST(ImportReport, AgreesWithThePlainReadingOnRandomReports) {
  testing::ScratchDir dir;
  // The fixed seed makes every run build the same 60 reports.
  std::mt19937_64 rng(11);
  const char* eols[] = {"\n", "\r\n", "\r"};
  for (int round = 0; round < 60; ++round) {
    // From 1 to 40 samples and 0 to 29 markers, so a report may hold no marker rows at all.
    const size_t samples = 1 + rng() % 40, markers = rng() % 30;
    std::string text = testing::MakeReport(rng, samples, markers, 0.1, eols[round % 3]);
    // Every fourth round, starting with round 1, begins with a UTF-8 byte order mark.
    if (round % 4 == 1) text = "\xEF\xBB\xBF" + text;
    if (round % 5 == 2) {  // a few cells the fast path leaves to the general one
      for (int k = 0; k < 3; ++k) {
        // rfind finds the last ",-"; once it is replaced by ",NA" it no longer matches, so each
        // pass turns the next earlier one, at most three in all, and a report with none is left as
        // it is.
        const size_t at = text.rfind(",-");
        if (at != std::string::npos) text.replace(at, 2, ",NA");
      }
    }
    const std::string path = dir.File("r.csv");
    testing::WriteFile(path, text);
    // Even rounds name populations from the fourth "*" row and odd rounds name none; rounds
    // divisible by 3 and by 7 add the call-rate and reproducibility filters, so round 0 uses all
    // three.
    const int pop = round % 2 == 0 ? 4 : 0;
    const double call = round % 3 == 0 ? 0.9 : 0, rep = round % 7 == 0 ? 0.95 : 0;
    // The reference reading must succeed, or there would be nothing to compare against.
    const auto want = testing::ReferenceReport(text, ',', pop, call, rep);
    ASSERT_TRUE(want.ok);
    ImportOptions o = Opt(pop ? "4" : "", call, rep);
    // Resolved once and reused for every block size, so the block size is the only thing that
    // differs between the reads.
    const auto resolved = ResolveImport(ImportFormat::Report, path, o);
    // Block sizes range from 7 bytes to 1 MiB, and the result must agree with the reference
    // whatever the size.
    for (size_t block : {size_t{7}, size_t{61}, size_t{4096}, size_t{1} << 20}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", block " + std::to_string(block));
      try {
        // ReadReport throws ImportError instead of filling a problem; catching it turns a throw
        // into a non-fatal failure, so the remaining block sizes and rounds still run.
        ExpectSame(import_detail::ReadReport(path, resolved, block), want.data);
      } catch (const import_detail::ImportError& e) {
        ADD_FAILURE() << e.problem.message;
      }
    }
  }
}

}  // namespace
}  // namespace velk
