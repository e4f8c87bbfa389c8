// What every export shares: each item of "&Export" runs, refuses without data, writes nothing
// when its dialog is cancelled, and leaves an earlier file whole when writing fails.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "export_test_util.h"

namespace velk {
namespace {

using namespace velk::testing;

// These are the captions of the Export items as RunMenu looks them up under File and Export.
const std::vector<std::string> kExports = {"Nexus",     "Arlequin Project", "GenePop",
                                           "NTSyspc",   "List of OTUs",     "SynTax",
                                           "Structure", "Hickory (Nexus)"};

// Three individuals in two groups under AllData, for the exports that write populations.
void Grouped(Program& p) {
  SetNamedData(p, {{"a", "101"}, {"b", "00?"}, {"c", "110"}});
  SetGroups(p, {{"AllData/P1", {"a", "b"}}, {"AllData/P2", {"c"}}});
}

// Without data, every item shows "No data loaded!" before it opens any file dialog.
TEST(Exports, EveryItemHasItsHandlerAndRefusesWithoutData) {
  for (const auto& item : kExports) {
    const MenuEntry* e = FindCommand({"File", "Export", item});
    ASSERT_NE(e, nullptr) << item;
    EXPECT_NE(e->handler, nullptr) << item;
    Program p;
    ScriptedUi ui;
    RunMenu(p, ui, {"File", "Export", item});
    EXPECT_EQ(ErrorsShown(ui), std::vector<std::string>{"No data loaded!"}) << item;
    EXPECT_TRUE(ui.file_requests().empty()) << item;
  }
}

TEST(Exports, ACancelledFileDialogWritesNothingAndAsksNothing) {
  for (const auto& item : kExports) {
    ScratchDir dir;
    Program p;
    Grouped(p);
    ScriptedUi ui;
    // std::nullopt answers the file dialog as if it had been cancelled; the export must then show
    // nothing and leave the folder empty.
    ui.QueueFile(std::nullopt);
    RunMenu(p, ui, {"File", "Export", item});
    EXPECT_EQ(ui.file_requests().size(), 1u) << item;
    EXPECT_TRUE(ui.messages().empty()) << item;
    EXPECT_TRUE(ui.forms_shown().empty()) << item;
    EXPECT_TRUE(ui.statuses().empty()) << item;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << item;
  }
}

TEST(Exports, EachReplacesAnEarlierFileWholeAndLeavesNoTemporaryFile) {
  for (const auto& item : kExports) {
    ScratchDir dir;
    // hindex writes two files named after the chosen one.
    const std::vector<std::string> targets =
        item == "hindex" ? std::vector<std::string>{"out_indiv.txt", "out_parents.txt"}
                         : std::vector<std::string>{"out.txt"};
    // The earlier file holds 5000 '~' characters, more than any of these exports writes, so any
    // tail left over from it would show up.
    for (const auto& t : targets) WriteFile(t, std::string(5000, '~'));
    Program p;
    Grouped(p);
    ScriptedUi ui;
    ui.QueueFile("out.txt");
    RunMenu(p, ui, {"File", "Export", item});
    EXPECT_TRUE(ErrorsShown(ui).empty()) << item;
    for (const auto& t : targets) {
      const std::string file = ReadFile(t);
      EXPECT_EQ(file.find('~'), std::string::npos) << item << ": nothing of the earlier file stays";
      EXPECT_EQ(file.substr(file.size() - 2), "\r\n") << item;
    }
    // The only check on temporary files is that no name containing "tmp" remains in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find("tmp"), std::string::npos) << entry.path();
  }
}

// Files beyond a few hundred bytes cannot be written while this lives: writes fail with the
// platform's "File too large" as on a full disk.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored first, so that a write beyond the limit fails with EFBIG instead of ending
  // the test process. The earlier limit is saved so that it can be restored.
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit tight = old_;
    tight.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &tight);
  }
  // The limit is restored before the signal handler, so the earlier handler never sees a SIGXFSZ
  // caused by the tight limit.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(Exports, AFailedWriteLeavesTheEarlierFileWholeAndShowsThePlatformsText) {
  for (const auto& item : kExports) {
    ScratchDir dir;
    const std::string earlier = "earlier export\r\n";
    WriteFile("out.txt", earlier);
    Program p;
    std::vector<std::pair<std::string, std::string>> rows;
    // Sixty rows of 80 loci far exceed 512 bytes in every format, so each export reaches the
    // limit.
    for (int i = 0; i < 60; ++i)
      rows.push_back({"individual" + std::to_string(1000 + i), std::string(80, '1')});
    SetNamedData(p, rows);
    SetGroups(p, {{"AllData/P1", {"individual1000", "individual1001"}},
                  {"AllData/P2", {"individual1002"}}});
    ScriptedUi ui;
    ui.QueueFile("out.txt");
    {
      // The limit is scoped to the export alone, so the reads and checks that follow run without
      // it.
      FileSizeLimit limit(512);
      RunMenu(p, ui, {"File", "Export", item});
    }
    const auto errors = ErrorsShown(ui);
    ASSERT_EQ(errors.size(), 1u) << item << ::testing::PrintToString(ui.statuses());
    EXPECT_NE(errors[0].find(std::strerror(EFBIG)), std::string::npos) << item << ": " << errors[0];
    // The earlier file must still hold its exact text, so the failed write never touched it.
    EXPECT_EQ(ReadFile("out.txt"), earlier) << item;
    EXPECT_TRUE(ui.statuses().empty()) << item;
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
      ++files;
    // Only out.txt remains, which means no temporary file was left behind.
    EXPECT_EQ(files, 1u) << item << ": the temporary file is gone";
  }
}

// A target inside a missing folder ends with one error box carrying the system's text for ENOENT,
// and no status line is shown.
TEST(Exports, AFolderThatDoesNotExistEndsWithAnErrorBox) {
  ScratchDir dir;
  Program p;
  Grouped(p);
  ScriptedUi ui;
  ui.QueueFile("no/such/folder/out.nex");
  RunMenu(p, ui, {"File", "Export", "Nexus"});
  const auto errors = ErrorsShown(ui);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(std::strerror(ENOENT)), std::string::npos) << errors[0];
  EXPECT_TRUE(ui.statuses().empty());
}

}  // namespace
}  // namespace velk
