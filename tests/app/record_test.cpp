// The reproducibility record: off by default without a byte of difference, one remark line after
// each block when on, its fields, and the Options dialog that switches it.
#include <gtest/gtest.h>

#include <sstream>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "app/program.h"
#include "test_support.h"
#include "util/sha256.h"

namespace velk {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::SplitLines;
using testing::WriteFile;

// A line is a record when it starts with this prefix; the tests check that with rfind(prefix, 0)
// == 0.
constexpr const char* kRecordStart = "{Reproducibility record: ";

// kData has CR LF lines, four individuals by three loci with some '?', and a [Groups] block whose
// one group P holds I1 and I2, which the group-selection steps use.
const std::string kData =
    "I1 I2 I3 I4\r\n"
    "1 0 1 ?\r\n"
    "1 1 1 1\r\n"
    "0 1 ? 0\r\n"
    "*\r\n"
    "\r\n"
    "[Groups]\r\n"
    "AllData/P= I1, I2;\r\n"
    "*\r\n";

// The status is returned, but any "velk-batch:" diagnostic on stderr fails the test, so a script
// command that is not understood can't pass unnoticed.
int Script(Program& p, ScriptedUi& ui, const std::string& text) {
  const testing::ScriptRun run = testing::RunScriptText(p, ui, text);
  EXPECT_EQ(run.err.find("velk-batch:"), std::string::npos) << run.err;
  return run.status;
}

// The file without its record lines, and how many there were.
std::pair<std::string, int> WithoutRecords(const std::string& text) {
  std::string kept;
  int records = 0;
  for (const std::string& line : SplitLines(text)) {
    // rfind from position 0 matches only at the start, so this is a starts-with test.
    if (line.rfind(kRecordStart, 0) == 0) {
      ++records;
      EXPECT_EQ(line.back(), '\r') << "a record line ends with CR LF like every line";
      continue;
    }
    // Kept lines are joined with "\n" the same way for both files, so only the record lines can
    // make the off and on texts differ.
    kept += line + "\n";
  }
  return {kept, records};
}

// Each script runs twice in its own scratch directory, once with the record off and once on. A
// Matrix Statistics run is added at the end, so the on file must hold blocks + 1 records. For
// example, Average Similarity with JC 3 writes 3 blocks, so 4 records are expected.
TEST(ReproducibilityRecord, OffChangesNoByteOnAddsOneLineAfterEachBlock) {
  const struct {
    const char* script;
    int blocks;
  } cases[] = {
      {"run DataMatrix > Matrix Statistics", 1},
      {"run DataMatrix > Missing Data Statistics", 1},
      {"run DataMatrix > Frequency Statistics > Frequency per Loci", 1},
      {"set DistanceOutput true\nrun Analysis > Standard Similarity", 2},
      {"set JC 3\nrun Analysis > Average Similarity", 3},
      {"run Analysis > Shannon's Index", 1},
      {"run DataMatrix > Data Quality Report", 1},
  };
  for (const auto& c : cases) {
    std::string files[2];
    for (int on = 0; on < 2; ++on) {
      ScratchDir dir;
      WriteFile("data.txt", kData);
      Program p;
      ScriptedUi ui;
      // The same seed for both runs keeps any random output equal, so the off and on files can be
      // compared byte for byte.
      p.rng.Seed(7);
      Script(p, ui,
             std::string(on ? "set ReproducibilityRecord true\n" : "") + "load data.txt\n" +
                 c.script + "\nrun DataMatrix > Matrix Statistics\n");
      files[on] = ReadFile("analysis.txt");
    }
    const auto [off_kept, off_records] = WithoutRecords(files[0]);
    const auto [on_kept, on_records] = WithoutRecords(files[1]);
    EXPECT_EQ(off_records, 0) << c.script;
    EXPECT_EQ(on_records, c.blocks + 1) << c.script;
    EXPECT_EQ(on_kept, off_kept) << c.script;
    EXPECT_NE(files[0].find("Data Matrix Statistics"), std::string::npos) << c.script;
    // Each record closes a block: the last line of the file is one.
    EXPECT_EQ(SplitLines(files[1]).back().rfind(kRecordStart, 0), 0u) << c.script;
  }
}

// The expected head joins the main caption, the seed, the quoted file name and the SHA-256 of the
// bytes of kData. Each filter since the load is then numbered from 1.
TEST(ReproducibilityRecord, TheLineNamesProgramSeedDataAndFiltersSinceTheLastLoad) {
  ScratchDir dir;
  WriteFile("data.txt", kData);
  Program p;
  ScriptedUi ui;
  p.rng.Seed(42);
  Script(p, ui,
         "set ReproducibilityRecord true\n"
         "load data.txt\n"
         "run DataMatrix > Remove Loci... > Monomorphic...\n"
         "fields OKBtn=press\n"
         "run DataMatrix > Group Manager\n"
         "run DataMatrix > Select Group Only > AllData/P\n"
         "run DataMatrix > Replace Missing Data\n"
         "run DataMatrix > Missing Data Statistics\n");
  const std::string sha = Sha256Hex(kData);
  const std::string head = std::string(kRecordStart) + kMainCaption + "; seed 42; data file \"" +
                           "data.txt\"; SHA-256 " + sha + "; filters since loading:";
  std::vector<std::string> lines = SplitLines(ReadFile("analysis.txt"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), head +
                              " 1) Removing 1 monomorphic loci;"
                              " 2) Group selected: AllData/P;"
                              " 3) Entire data set (AllData) selected;"
                              " 4) Replacing missing data with 50.000000000% presences}\r");

  // A new load starts the record over.
  Script(p, ui,
         "load data.txt\n"
         "run DataMatrix > Missing Data Statistics\n"
         "run DataMatrix > Remove Individuals... > With Missing Data...\n"
         "run DataMatrix > Restore Original Matrix\n"
         "run DataMatrix > Missing Data Statistics\n");
  // The second script appends to the same file. The first record comes from the earlier script,
  // the second follows the reload and lists no filters, and the third lists the removal and the
  // restore as two steps.
  lines = SplitLines(ReadFile("analysis.txt"));
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(kRecordStart, 0) == 0) found.push_back(line);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[1], head + " none}\r");
  EXPECT_EQ(found[2], head +
                          " 1) Removing 2 individuals with >18.000000000% missing data;"
                          " 2) Original data matrix restored}\r");
}

// Only the tail after "; filters since loading:" is compared, so the head fields play no part
// here.
TEST(ReproducibilityRecord, LocusSetsAndBandProfilesAreStepsToo) {
  const struct {
    const char* script;
    const char* filters;
  } cases[] = {
      {"fields CheckListBox1=101 Edit2=setA Button5=press ComboBox2=setA Button7=press\n"
       "run DataMatrix > Group Manager\n",
       " 1) Locus set selected: setA}"},
      {"fields OKBtn=press\nrun DataMatrix > Group Manager\n"
       "run DataMatrix > Select Group Only > AllData/P\n"
       "run DataMatrix > Group-based Profiles > Additive Band Profile\n",
       " 1) Group selected: AllData/P; 2) Entire data set (AllData) selected;"
       " 3) Generated Additive Band Profile}"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    WriteFile("data.txt", kData);
    Program p;
    ScriptedUi ui;
    Script(p, ui,
           std::string("set ReproducibilityRecord true\nload data.txt\n") + c.script +
               "run DataMatrix > Missing Data Statistics\n");
    // The last line of the file is the record written after Missing Data Statistics.
    const std::string record = SplitLines(ReadFile("analysis.txt")).back();
    const std::string tail = std::string("; filters since loading:") + c.filters + "\r";
    ASSERT_GE(record.size(), tail.size());
    EXPECT_EQ(record.substr(record.size() - tail.size()), tail) << c.script;
  }
}

// No file is loaded and the seed is not set, so the record shows seed 1 and "none" for the data
// file and the digest.
TEST(ReproducibilityRecord, WithoutDataAndWithAnUnreadableFileTheFieldsSaySo) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  p.settings.ReproducibilityRecord = true;
  // Consensus needs no data set: the record says there is none.
  WriteFile("intree.ph", "((A,B),C);\r\n((A,B),C);\r\n");
  Script(p, ui, "run Trees > Strict Consensus\n");
  const std::vector<std::string> lines = SplitLines(ReadFile("analysis.txt"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), std::string(kRecordStart) + kMainCaption +
                              "; seed 1; data file none; SHA-256 none;"
                              " filters since loading: none}\r");

  // A name with a line break or another control character (DEL too) stays on one line.
  p.record.data_file = "a\nb\x7f\x1f.txt";
  p.record.data_sha256 = "";
  Script(p, ui, "run Trees > Strict Consensus\n");
  EXPECT_EQ(SplitLines(ReadFile("analysis.txt")).back(),
            std::string(kRecordStart) + kMainCaption +
                "; seed 1; data file \"a?b??.txt\"; SHA-256 unreadable; filters since loading: "
                "none}\r");
}

// change_file rewrites data.txt after the load and before the report. If the record was on at the
// load, or the dialog turned it on afterwards, the digest is of kData. If a script set it after
// the load, the digest is taken when the first record line is written, so it follows the file as
// it is at that moment.
TEST(ReproducibilityRecord, TheDigestIsOfTheFileAsLoadedWhileTheRecordIsOn) {
  const std::string changed = "I1 I2\r\n1 0\r\n*\r\n";
  const struct {
    const char* before_load;
    const char* after_load;
    bool change_file;
    std::string digest;
  } cases[] = {
      // On at the load: a later change of the file does not change the record.
      {"set ReproducibilityRecord true\n", "", true, Sha256Hex(kData)},
      {"fields CheckBox1=true\nrun Options > Reproducibility Record...\n", "", true,
       Sha256Hex(kData)},
      // Switched on after the load: the dialog takes the digest at once.
      {"", "fields CheckBox1=true\nrun Options > Reproducibility Record...\n", true,
       Sha256Hex(kData)},
      // Set by a script after the load: taken with the first record line.
      {"", "set ReproducibilityRecord true\n", false, Sha256Hex(kData)},
      {"", "set ReproducibilityRecord true\n", true, Sha256Hex(changed)},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    WriteFile("data.txt", kData);
    Program p;
    ScriptedUi ui;
    Script(p, ui, std::string(c.before_load) + "load data.txt\n" + c.after_load);
    if (c.change_file) WriteFile("data.txt", changed);
    Script(p, ui, "run DataMatrix > Missing Data Statistics\n");
    const std::string record = SplitLines(ReadFile("analysis.txt")).back();
    EXPECT_NE(record.find("; SHA-256 " + c.digest + ";"), std::string::npos)
        << c.before_load << c.after_load << record;
  }
}

// All steps share one Program and ScriptedUi, so each step starts from the setting the previous
// one left and the status counts add up. Cancel keeps true and adds no status. OK with the dialog
// unchanged keeps true but still adds a status.
TEST(ReproducibilityRecord, TheOptionsDialogSwitchesIt) {
  Program p;
  ScriptedUi ui;
  EXPECT_FALSE(p.settings.ReproducibilityRecord);
  const struct {
    const char* script;
    bool after;
    size_t statuses;
  } steps[] = {
      {"fields CheckBox1=true\nrun Options > Reproducibility Record...", true, 1},
      {"answer Cancel\nfields CheckBox1=false\nrun Options > Reproducibility Record...", true, 1},
      {"run Options > Reproducibility Record...", true, 2},  // OK keeps what it shows
      {"fields CheckBox1=false\nrun Options > Reproducibility Record...", false, 3},
  };
  for (const auto& s : steps) {
    Script(p, ui, s.script);
    EXPECT_EQ(p.settings.ReproducibilityRecord, s.after) << s.script;
    EXPECT_EQ(ui.statuses().size(), s.statuses) << s.script;
  }
  EXPECT_EQ(ui.statuses().front(), "Reproducibility record in the analysis output file: true");
  EXPECT_EQ(ui.statuses().back(), "Reproducibility record in the analysis output file: false");
  EXPECT_EQ(ui.forms_shown().back(), "Reproducibility Record");
}

}  // namespace
}  // namespace velk
