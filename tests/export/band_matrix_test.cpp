// "NTS&yspc", "SynTa&x" and "List of &OTUs": the worked files, the derived label file names and
// the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>

#include "app/batch/scripted_ui.h"
#include "export/export_common.h"
#include "export_test_util.h"

namespace velk {
namespace {

using namespace velk::testing;

// Two individuals at three loci: A reads 1 0 ? and B reads 0 0 1.
void AB(Program& p) { SetNamedData(p, {{"A", "10?"}, {"B", "001"}}); }

TEST(NTSYSpc, TheWorkedFile) {
  ScratchDir dir;
  Program p;
  AB(p);
  ScriptedUi ui;
  ui.QueueFile("x.nts");
  RunMenu(p, ui, {"File", "Export", "NTSyspc"});
  // Loci are rows and individuals are columns, with loci labelled L1 to L3. Each cell is padded to
  // three characters, and the ambiguous cell is written as -9, the same value as the last field of
  // the second line.
  EXPECT_EQ(ReadFile("x.nts"), Lines({"\"VELK exported data", "1 3L 2L 1 -9", "L1 L2 L3 ", "A B ",
                                      "1  0  ", "0  0  ", "-9 1  "}));
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Data exported to NTSYSpc file x.nts"});
  ASSERT_EQ(ui.file_requests().size(), 1u);
  // The dialog proposes export.nts and offers filters for .nts, .txt and all files.
  EXPECT_EQ(ui.file_requests()[0].initial_name, "export.nts");
  EXPECT_EQ(ui.file_requests()[0].filter,
            "NTSYSpc Files (*.nts)|*.nts|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
}

TEST(SynTax, TheMainFileAndBothLabelFiles) {
  ScratchDir dir;
  Program p;
  AB(p);
  ScriptedUi ui;
  ui.QueueFile("syn.txt");
  RunMenu(p, ui, {"File", "Export", "SynTax"});
  // The second line gives the locus count and then the individual count. Rows are loci, the
  // ambiguous cell is written -1, and the file ends with an empty line.
  EXPECT_EQ(ReadFile("syn.txt"), Lines({"VELK_Data", "3 2", "1 0 ", "0 0 ", "-1 1 ", ""}));
  // Both label files take their names from the chosen file by inserting a suffix before its
  // extension. Each file begins with the number of labels it holds.
  EXPECT_EQ(ReadFile("syn_indivlabels.txt"), Lines({"2", "A", "B"}));
  EXPECT_EQ(ReadFile("syn_rowlabels.txt"), Lines({"3", "L1", "L2", "L3"}));
  EXPECT_EQ(ui.statuses(),
            std::vector<std::string>{"Exported SynTax data to syn.txt. Label files also written."});
  EXPECT_EQ(ui.file_requests()[0].title, "Select File To Export SynTax Data To...");
  EXPECT_EQ(ui.file_requests()[0].initial_name, "syntax.txt");
}

TEST(SynTax, LabelFilesBesideAPathWithADottedFolderOrNoDot) {
  ScratchDir dir;
  std::filesystem::create_directory("run.2");
  // The dot in the folder name "run.2" must be ignored: only the last dot of the file name itself
  // marks the extension, and a name with no dot simply gets the suffix appended.
  for (const std::string target : {"run.2/data", "run.2/data.v1.txt"}) {
    Program p;
    AB(p);
    ScriptedUi ui;
    ui.QueueFile(target);
    RunMenu(p, ui, {"File", "Export", "SynTax"});
    EXPECT_TRUE(ErrorsShown(ui).empty()) << target;
    EXPECT_EQ(ReadFile(DerivedFileName(target, "_rowlabels")), Lines({"3", "L1", "L2", "L3"}));
  }
  EXPECT_TRUE(std::filesystem::exists("run.2/data_indivlabels"));
  EXPECT_TRUE(std::filesystem::exists("run.2/data.v1_indivlabels.txt"));
}

TEST(SynTax, RefusalsKeepEveryEarlierFile) {
  // The three files go all or nothing: a refusal at the second or third keeps all three.
  struct Case {
    void (*prepare)(Program&);
    std::string message;
  };
  const Case cases[] = {
      {[](Program& p) { p.data.IndivLabels.clear(); },
       "No individual names. Could not export indiv labels"},
      {[](Program& p) { p.data.LocusLabels.clear(); },
       "No locus names. Could not export  locus labels"},
  };
  const char* files[] = {"syn.txt", "syn_indivlabels.txt", "syn_rowlabels.txt"};
  for (const auto& c : cases) {
    ScratchDir dir;
    // Each file is seeded with its own text, so any overwrite, including of the main file written
    // first, shows up below.
    for (const char* f : files) WriteFile(f, std::string("earlier ") + f);
    Program p;
    AB(p);
    c.prepare(p);
    ScriptedUi ui;
    ui.QueueFile("syn.txt");
    RunMenu(p, ui, {"File", "Export", "SynTax"});
    EXPECT_EQ(ErrorsShown(ui), std::vector<std::string>{c.message});
    for (const char* f : files) EXPECT_EQ(ReadFile(f), std::string("earlier ") + f) << c.message;
    // Exactly three entries remain, so the refusal created neither a new file nor a temporary one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              3);
    // No status line is shown, because the export did not complete.
    EXPECT_TRUE(ui.statuses().empty()) << "label files were not all written";
  }
}

TEST(SeveralFiles, AFailureAtTheSecondFileKeepsEveryEarlierFile) {
  // The second file leads to a device that takes no byte: its write fails after the first file
  // was complete.
  struct Case {
    const char* item;
    std::vector<std::string> files;  // in the order they are written
  };
  const Case cases[] = {
      {"SynTax", {"out.txt", "out_indivlabels.txt", "out_rowlabels.txt"}},
      {"hindex", {"out_indiv.txt", "out_parents.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    ScratchDir dir;
    for (const auto& f : c.files) WriteFile(f, "earlier " + f);
    // The second target becomes a symlink to /dev/full, where every write fails with ENOSPC, so
    // the first file can be written in full before the second file fails.
    std::filesystem::remove(c.files[1]);
    std::filesystem::create_symlink("/dev/full", c.files[1]);
    Program p;
    SetNamedData(p, {{"a", "101"}, {"b", "00?"}, {"c", "110"}});
    SetGroups(p, {{"AllData/P1", {"a", "b"}}, {"AllData/P2", {"c"}}});
    ScriptedUi ui;
    ui.QueueFile("out.txt");
    RunMenu(p, ui, {"File", "Export", c.item});
    const auto errors = ErrorsShown(ui);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    // The error box carries the system's own text for ENOSPC.
    EXPECT_NE(errors[0].find(std::strerror(ENOSPC)), std::string::npos) << errors[0];
    for (const auto& f : c.files) {
      // The symlink is skipped; every other file, including the first one that was written
      // completely, must still hold its earlier text.
      if (f != c.files[1]) {
        EXPECT_EQ(ReadFile(f), "earlier " + f);
      }
    }
    // The failed export leaves the symlink in place rather than replacing it with a file.
    EXPECT_TRUE(std::filesystem::is_symlink(c.files[1]));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              static_cast<long>(c.files.size()))
        << "no temporary file is left";
    EXPECT_TRUE(ui.statuses().empty());
  }
}

TEST(OTUList, NamesOneALineOrTheMessage) {
  ScratchDir dir;
  Program p;
  AB(p);
  ScriptedUi ui;
  ui.QueueFile("otu.txt");
  RunMenu(p, ui, {"File", "Export", "List of OTUs"});
  EXPECT_EQ(ReadFile("otu.txt"), Lines({"A", "B"}));
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Exported list of OTU names to file otu.txt"});
  EXPECT_EQ(ui.file_requests()[0].title, "Select File To Export OTU-List To...");

  // With the names cleared, the export refuses, and the list written by the first run is left
  // untouched.
  p.data.IndivLabels.clear();
  ScriptedUi again;
  again.QueueFile("otu.txt");
  RunMenu(p, again, {"File", "Export", "List of OTUs"});
  EXPECT_EQ(ErrorsShown(again),
            std::vector<std::string>{"No individual names. Could not export OTU list"});
  EXPECT_EQ(ReadFile("otu.txt"), Lines({"A", "B"})) << "the earlier list stays";
}

TEST(DerivedFileName, SuffixBeforeTheLastDotOfTheFileNameItself) {
  // The suffix goes before the last dot of the final path component only. For example,
  // "data.tar.gz" gives "data.tar_x.gz", and a path ending in a slash gets the suffix as the whole
  // file name.
  const std::pair<const char*, const char*> cases[] = {
      {"syntax.txt", "syntax_x.txt"},
      {"/home/u/syntax.txt", "/home/u/syntax_x.txt"},
      {"run.2/data", "run.2/data_x"},
      {"run.2/data.tar.gz", "run.2/data.tar_x.gz"},
      {"out", "out_x"},
      {"a.b/c.d/e", "a.b/c.d/e_x"},
      {"dir/", "dir/_x"},
  };
  for (const auto& [path, derived] : cases) EXPECT_EQ(DerivedFileName(path, "_x"), derived) << path;
}

}  // namespace
}  // namespace velk
