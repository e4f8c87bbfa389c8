// The example files of each importable format read without a problem, and give what they show.
#include <gtest/gtest.h>

#include "core/import/import.h"
#include "test_support.h"

namespace velk {
namespace {

TEST(ImportExamples, EachExampleReads) {
  struct Case {
    ImportFormat format;
    const char* file;
    uint32_t indivs, loci;
    size_t groups;
  };
  const Case cases[] = {
      {ImportFormat::Table, "import-table.csv", 6, 8, 2},
      {ImportFormat::Report, "import-report.csv", 6, 8, 2},
      {ImportFormat::GenAlEx, "import-genalex.csv", 6, 8, 2},
      {ImportFormat::Structure, "import-structure.str", 6, 8, 2},
      {ImportFormat::Fstat, "import-fstat.dat", 6, 8, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ImportProblem problem;
    ImportOptions options;
    // A report has no populations unless a "*" row is chosen; "2" picks the second one, which the
    // two-group expectation below relies on.
    if (c.format == ImportFormat::Report) options.population = "2";
    const auto d =
        ImportFile(c.format, std::string(VELK_EXAMPLES) + "/" + c.file, options, problem);
    ASSERT_TRUE(d) << problem.message;
    EXPECT_EQ(d->indiv_count, c.indivs);
    EXPECT_EQ(d->locus_count, c.loci);
    EXPECT_EQ(d->populations.size(), c.groups);
    // Cells hold one byte per individual and locus, so 6 individuals by 8 loci give 48; widening
    // to size_t before multiplying keeps the product out of uint32_t arithmetic.
    EXPECT_EQ(d->cells.size(), size_t{c.indivs} * c.loci);
  }
}

}  // namespace
}  // namespace velk
