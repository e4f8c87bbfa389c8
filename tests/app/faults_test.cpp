// Faults from outside: a full disk, a file-size limit, a read-only folder, a symbolic link, a
// pipe or a device where a file was expected, odd line ends, bad script lines and interrupts.
// Whatever goes wrong, earlier results stay whole and the failure is reported, never hidden.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "app/program.h"
#include "app/settings_table.h"
#include "app/startup.h"
#include "core/groups.h"
#include "test_support.h"
#include "trees/newick.h"
#include "util/errors.h"
#include "util/memory_need.h"
#include "util/safe_file.h"

namespace velk {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;
using testing::WriteFile;

using testing::ScriptRun;

// Runs the script text through the shared test helper. The returned ScriptRun carries the exit
// status and the error text that the tests compare.
ScriptRun Script(Program& p, ScriptedUi& ui, const std::string& text) {
  return testing::RunScriptText(p, ui, text);
}

// Collects the text of each message captioned "Error", in the order shown, and skips every other
// caption. A count of one therefore means exactly one error dialog.
std::vector<std::string> Errors(const ScriptedUi& ui) {
  std::vector<std::string> out;
  for (const auto& m : ui.messages())
    if (m.caption == "Error") out.push_back(m.text);
  return out;
}

// Twelve individuals: a similarity matrix and a tree long enough to pass a small size limit.
void TwelveIndividuals(Program& p) {
  // Twelve rows of seven characters, one row per individual, so the data set has 12 individuals by
  // 7 loci.
  SetData(p, {"1101001", "1100011", "0111001", "1011100", "0101010", "1110001", "0011101",
              "1000111", "0110110", "1111000", "0001111", "1010101"});
}

// While alive, files of this process cannot grow beyond `bytes`; a write past it fails with
// EFBIG instead of killing the process.
class FileSizeLimit {
 public:
  // The old limit and handler are saved first so the destructor can put both back. SIGXFSZ is
  // ignored before the limit is lowered, so no write can meet the signal's default action in
  // between. Only the soft limit changes; the hard limit stays as it was.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit r = old_;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  // The limit is restored before the handler, so no write can cross a limit while the signal's old
  // action is already back in place.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  // Set only in the constructor and read back only in the destructor.
  sighandler_t old_handler_;
};

// 102 bytes: 100 'x' and a CR LF pair. Under the 142-byte limit used below, an append after it has
// 40 bytes of room.
const std::string kEarlier = std::string(100, 'x') + "\r\n";

// ---- mend 3: every output file is written all or nothing

struct Writer {
  const char* name;
  std::string file;    // the file the command writes
  std::string setup;   // run first, without a limit
  std::string script;  // runs the command; answers the append question
};

// The five writers are the analysis and tree files, each with "answer No" and with "answer Yes" to
// the append question, and the data matrix saved to data.txt. The tree cases run Standard
// Similarity in setup, so only the tree command's write happens under the limit.
const Writer kWriters[] = {
    {"analysis file, rewrite", "analysis.txt", "",
     "answer No\nrun Analysis > Standard Similarity\n"},
    {"analysis file, append", "analysis.txt", "",
     "answer Yes\nrun Analysis > Standard Similarity\n"},
    {"tree file, rewrite", "outtree.ph", "run Analysis > Standard Similarity\n",
     "answer No\nrun Trees > UPGMA (multifurcating)\n"},
    {"tree file, append", "outtree.ph", "run Analysis > Standard Similarity\n",
     "answer Yes\nrun Trees > UPGMA (multifurcating)\n"},
    {"saved data matrix", "data.txt", "", "choose data.txt\nrun File > Save DataMatrix\n"},
};

// No temporary file was left in the working folder.
bool NoLeftovers() {
  // Any entry of the working folder whose name holds "velk" counts as a leftover, so temporaries
  // are found only if their names contain that text.
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().find("velk") != std::string::npos) return false;
  return true;
}

TEST(AllOrNothing, AWriteStoppedByAFileSizeLimitLeavesTheEarlierFileWhole) {
  for (const Writer& w : kWriters) {
    // All writers run in one loop, so each failure is tagged with the writer's name.
    SCOPED_TRACE(w.name);
    // Each writer gets a fresh scratch folder, so one case's files cannot satisfy another case's
    // checks.
    ScratchDir dir;
    WriteFile(w.file, kEarlier);
    Program p;
    ScriptedUi ui;
    TwelveIndividuals(p);
    Script(p, ui, w.setup);
    {
      // 102 + 40 = 142 bytes. The limit is lifted when this block ends, before the file is read
      // back.
      FileSizeLimit limit(kEarlier.size() + 40);
      Script(p, ui, w.script);
    }
    EXPECT_EQ(ReadFile(w.file), kEarlier);
    const std::vector<std::string> errors = Errors(ui);
    // Exactly one error: the failed write is reported once, not also as a second failure.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(std::strerror(EFBIG)), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(w.file), std::string::npos) << errors[0];
    EXPECT_TRUE(NoLeftovers());
  }
}

TEST(AllOrNothing, AProgramStartedUnderAFileSizeLimitReportsItAndExitsOne) {
  // A fresh process, with the signal's default action (the end of the process): the start-up
  // itself must turn it off so that the writer's error path runs.
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    ScratchDir dir;
    WriteFile(w.file, kEarlier);
    // The child starts with SIGXFSZ at its default action. If Startup did not ignore the signal,
    // the write past the limit kills the child and WIFEXITED fails below.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_DFL);
      Program p;
      ScriptedUi ui;
      Startup(p, ui);
      TwelveIndividuals(p);
      Script(p, ui, w.setup);
      // The limit is set by hand, not through FileSizeLimit. That class ignores the signal itself
      // and would hide whether Startup did.
      rlimit old{};
      getrlimit(RLIMIT_FSIZE, &old);
      rlimit r = old;
      r.rlim_cur = kEarlier.size() + 40;
      setrlimit(RLIMIT_FSIZE, &r);
      const ScriptRun run = Script(p, ui, w.script);
      // The limit comes off before errors.txt is written, so the report itself cannot run into it.
      setrlimit(RLIMIT_FSIZE, &old);
      std::string errors;
      for (const std::string& e : Errors(ui)) errors += e + "\n";
      WriteFile("errors.txt", errors);
      // _exit ends the child without the parent's test teardown or static destructors, and hands
      // the script's status to waitpid.
      _exit(run.status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An end by signal here means SIGXFSZ still had its default action when the write crossed the
    // limit.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // 1 is the script status after a failed command, the same value the full-disk cases expect.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadFile(w.file), kEarlier);
    const std::string errors = ReadFile("errors.txt");
    EXPECT_NE(errors.find(std::strerror(EFBIG)), std::string::npos) << errors;
    EXPECT_TRUE(NoLeftovers());
  }
}

TEST(AllOrNothing, AWriteThatSucceedsWritesWhatItAlwaysWrote) {
  // The same commands without a limit: rewrite leaves only the new section, append keeps the
  // earlier content in front of it.
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    TwelveIndividuals(p);
    // The first run is in an empty folder, so its output is the fresh section with nothing in
    // front of it.
    Script(p, ui, w.setup + w.script);
    ASSERT_TRUE(Errors(ui).empty()) << ::testing::PrintToString(Errors(ui));
    const std::string fresh = ReadFile(w.file);
    // More than 40 bytes, so this output appended after kEarlier would pass the 142-byte limit
    // used in the first test.
    ASSERT_GT(fresh.size(), 40u);
    WriteFile(w.file, kEarlier);
    Program q;
    ScriptedUi ui2;
    TwelveIndividuals(q);
    Script(q, ui2, w.setup + w.script);
    ASSERT_TRUE(Errors(ui2).empty());
    // Only writers whose names contain "append" expect the earlier content kept; the data matrix
    // save counts as a rewrite.
    const bool append = std::string(w.name).find("append") != std::string::npos;
    EXPECT_EQ(ReadFile(w.file), append ? kEarlier + fresh : fresh);
    EXPECT_TRUE(NoLeftovers());
  }
}

TEST(AllOrNothing, AFullDiskIsReportedWithThePlatformText) {
  // /dev/full takes no byte: every output that lands there fails with "No space left".
  const std::pair<const char*, std::string> cases[] = {
      {"analysis", "set AnalysisFileName /dev/full\nrun Analysis > Standard Similarity\n"},
      {"tree",
       "set TreeFileName /dev/full\nrun Analysis > Standard Similarity\nanswer No\n"
       "run Trees > UPGMA (multifurcating)\n"},
      {"data matrix", "choose /dev/full\nrun File > Save DataMatrix\n"},
  };
  // In the tree case the analysis goes to its default file and succeeds, so the single expected
  // error belongs to the tree write.
  for (const auto& [name, script] : cases) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    TwelveIndividuals(p);
    // Status 1: a command failed but the script itself was well formed.
    EXPECT_EQ(Script(p, ui, script).status, 1);
    const std::vector<std::string> errors = Errors(ui);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(std::strerror(ENOSPC)), std::string::npos) << errors[0];
  }
}

TEST(AllOrNothing, AReadOnlyFolderRefusesTheRewriteAndKeepsTheFile) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  TwelveIndividuals(p);
  // The superuser is sent to /proc instead, so the refusal still happens when folder permissions
  // would not stop it.
  if (geteuid() == 0) {
    // Folder permissions do not bind the superuser; /proc takes no new file from anyone.
    const std::string before = ReadFile("/proc/version");
    Script(p, ui, "choose /proc/version\nrun File > Save DataMatrix\n");
    EXPECT_EQ(ReadFile("/proc/version"), before);
    ASSERT_EQ(Errors(ui).size(), 1u);
    // rfind(prefix, 0) == 0 is a starts-with test: the message begins with the fixed text and the
    // path, followed by the platform's reason.
    EXPECT_EQ(Errors(ui)[0].rfind("Cannot create /proc/version: ", 0), 0u) << Errors(ui)[0];
    return;
  }
  fs::create_directory("ro");
  WriteFile("ro/data.txt", kEarlier);
  // The owner keeps read and search rights only. The file inside stays readable, but no entry can
  // be created or removed in the folder.
  fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
  Script(p, ui, "choose ro/data.txt\nrun File > Save DataMatrix\n");
  // Full rights return before the first ASSERT below, so an early return from a failed assertion
  // cannot leave the folder locked.
  fs::permissions("ro", fs::perms::owner_all);
  EXPECT_EQ(ReadFile("ro/data.txt"), kEarlier);
  ASSERT_EQ(Errors(ui).size(), 1u);
  // The message carries the platform text for EACCES.
  EXPECT_NE(Errors(ui)[0].find(std::strerror(EACCES)), std::string::npos) << Errors(ui)[0];
}

TEST(AllOrNothing, AFileLeftWithoutCommitIsUndone) {
  // An exception between the first write and the commit: the earlier content is all there is.
  for (FileWrite mode : {FileWrite::Rewrite, FileWrite::Append}) {
    SCOPED_TRACE(mode == FileWrite::Rewrite ? "rewrite" : "append");
    ScratchDir dir;
    WriteFile("f.txt", kEarlier);
    {
      // This SafeFile is destroyed at the end of the block without Commit.
      SafeFile file("f.txt", mode);
      file.stream() << std::string(100000, 'n');  // past the stream's buffer: on disk already
      file.stream().flush();
    }
    // After a destructor without Commit, the file holds exactly kEarlier and no temporary remains,
    // in both modes.
    EXPECT_EQ(ReadFile("f.txt"), kEarlier);
    EXPECT_TRUE(NoLeftovers());
    // A second SafeFile on the same path, committed this time, shows an abandoned one does not get
    // in the next one's way. In append mode the 102 earlier bytes stay in front of "new\r\n".
    SafeFile file("f.txt", mode);
    file.stream() << "new\r\n";
    file.Commit();
    EXPECT_EQ(ReadFile("f.txt"), mode == FileWrite::Rewrite ? "new\r\n" : kEarlier + "new\r\n");
  }
}

// ---- mend 4: a symbolic link stays a link, and the file keeps its permissions

TEST(AllOrNothing, ARewriteThroughASymbolicLinkWritesTheLinkedFileAndKeepsItsMode) {
  // Each case rewrites: the analysis and tree cases answer No to the append question, and the data
  // matrix save asks none.
  const std::pair<const char*, std::string> cases[] = {
      {"data matrix", "choose link.txt\nrun File > Save DataMatrix\n"},
      {"analysis file",
       "set AnalysisFileName link.txt\nanswer No\n"
       "run Analysis > Standard Similarity\n"},
      {"tree file",
       "run Analysis > Standard Similarity\nset TreeFileName link.txt\nanswer No\n"
       "run Trees > UPGMA (multifurcating)\n"},
  };
  for (const auto& [name, script] : cases) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    fs::create_directory("real");
    WriteFile("real/target.txt", kEarlier);
    // Mode 0600 on the target, checked again after the rewrite.
    fs::permissions("real/target.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real/target.txt", "link.txt");
    Program p;
    ScriptedUi ui;
    TwelveIndividuals(p);
    Script(p, ui, script);
    ASSERT_TRUE(Errors(ui).empty()) << ::testing::PrintToString(Errors(ui));
    EXPECT_TRUE(fs::is_symlink("link.txt"));
    const std::string now = ReadFile("real/target.txt");
    EXPECT_NE(now, kEarlier);
    // The new content no longer holds kEarlier anywhere, so the target was rewritten, not appended
    // to.
    EXPECT_EQ(now.find(kEarlier), std::string::npos) << "rewritten, not appended";
    // Masking with perms::all keeps only the permission bits, so the comparison ignores file type.
    EXPECT_EQ(fs::status("real/target.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // "real" must hold exactly one entry, the target. A temporary left beside it, or a file made
    // there in place of the link, would make the count two.
    EXPECT_EQ(std::distance(fs::directory_iterator("real"), fs::directory_iterator()), 1);
  }
}

TEST(AllOrNothing, ANewFileGetsTheUsualPermissions) {
  ScratchDir dir;
  // The expected 0644 is 0666 with the 022 bits cleared. The test's own mask is put back right
  // after the script.
  const mode_t mask = umask(022);
  Program p;
  ScriptedUi ui;
  TwelveIndividuals(p);
  Script(p, ui, "choose new.txt\nrun File > Save DataMatrix\n");
  umask(mask);
  EXPECT_EQ(fs::status("new.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

// ---- mend 2: a log that cannot be written

TEST(Log, AWriteErrorIsShownOnceAndTurnsTheLogOff) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // The second About would log again, yet only one error is expected, so the first failed write
  // must turn logging off.
  const ScriptRun r = Script(p, ui,
                             "set LogFileName /dev/full\n"
                             "answer Yes\n"
                             "run File > Turn log on\n"
                             "run Help > About\n"
                             "run Help > About\n");
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> errors = Errors(ui);
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  // The exact message is "Cannot write /dev/full: " followed by the platform text for ENOSPC.
  EXPECT_EQ(errors[0], std::string("Cannot write /dev/full: ") + std::strerror(ENOSPC));
  EXPECT_FALSE(p.LoggingOn);
  // Both the program's stored caption and the last caption the UI received are back to "Turn log
  // on".
  EXPECT_EQ(p.log_caption, "Turn log on");
  EXPECT_EQ(ui.menu_captions().back(), "Turn log on");
}

// ---- mend 1: a form with a bad field is refused before the command acts

TEST(Fields, ABadFieldCancelsTheCommandAndStopsTheScript) {
  // Every entry must be refused. The last holds two fields on one line, the second of which is
  // bad.
  const char* bad[] = {"RadioGroup1=sideways", "NoSuchControl=1", "CheckBox1=maybe", "Edit1=ab",
                       "CheckBox3=false RadioGroup1=7"};
  for (const char* field : bad) {
    SCOPED_TRACE(field);
    ScratchDir dir;
    WriteFile("data.txt", kEarlier);
    Program p;
    ScriptedUi ui;
    TwelveIndividuals(p);
    // A copy of the settings taken before the script, so the checks below can show nothing of the
    // refused form was applied.
    const Settings before = p.settings;
    const ScriptRun r = Script(p, ui,
                               "choose data.txt\n"
                               "fields " +
                                   std::string(field) +
                                   "\n"
                                   "run File > Save DataMatrix\n"
                                   "run Help > About\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("velk-batch: line 3: ", 0), 0u) << r.err;
    // data.txt still holds kEarlier, so the save never began.
    EXPECT_EQ(ReadFile("data.txt"), kEarlier);
    // No field of the refused form reached the settings.
    EXPECT_EQ(p.settings.DelimitedData, before.DelimitedData);
    EXPECT_EQ(p.settings.IndivInColumns, before.IndivInColumns);
    for (const auto& m : ui.messages()) EXPECT_NE(m.caption, "About this program");
  }
}

// ---- mend 6: CR-only line ends

std::string WithLineEnds(const std::string& lf_text, const std::string& eol) {
  std::string s;
  // Each '\n' becomes eol and every other character is copied: "a\nb" with "\r\n" gives "a\r\nb".
  for (char c : lf_text) c == '\n' ? s += eol : s += c;
  return s;
}

TEST(LineEnds, DataTreeAndScriptFilesReadAlikeWithEveryLineEnd) {
  // LF, CR LF and lone CR are all tried.
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(eol));
    ScratchDir dir;
    // Three labels over two rows give 3 individuals and 2 loci; '*' ends the data.
    WriteFile("d.txt", WithLineEnds("A B C\n1 0 ?\n0 1 1\n*\n", eol));
    WriteFile("t.ph", WithLineEnds("(A,B)x;\n\n((A,B),C)y;\n*\n(C,D)z;\n", eol));
    // The blank line is skipped and reading stops at '*', so "(C,D)z;" after it is not returned.
    EXPECT_EQ(ReadTreeFile("t.ph"), (std::vector<std::string>{"(A,B)x;", "((A,B),C)y;"}));
    Program p;
    ScriptedUi ui;
    // The script's first line is a comment starting with '#'.
    const ScriptRun r = Script(p, ui, WithLineEnds("# load it\nload d.txt\nset BS 7\n", eol));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.data.IndivCount, 3);
    EXPECT_EQ(p.data.LocusCount, 2);
    EXPECT_EQ(p.settings.BS, 7u);
  }
}

TEST(LineEnds, AScriptLineErrorCountsCrOnlyLines) {
  Program p;
  ScriptedUi ui;
  const ScriptRun r = Script(p, ui, "set BS 7\r\rbogus\r");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "velk-batch: line 3: unknown instruction: bogus\n");
}

TEST(ScriptLines, OneLongerThanAMegabyteIsExitTwoWithItsNumber) {
  // 1048576 bytes, the longest line the expected messages allow.
  const std::string longest(size_t{1} << 20, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {"set BS 7\n#" + longest.substr(1) + "\n", ""},
      {"set BS 7\n\n#" + longest.substr(1) + "\nset BS 8\n", ""},
      {"set BS 7\n\n" + longest + "x\nset BS 8\n",
       "velk-batch: line 3: longer than 1048576 bytes\n"},
      {"set BS 7\n" + longest + longest, "velk-batch: line 2: longer than 1048576 bytes\n"},
  };
  for (const auto& [text, error] : cases) {
    // The trace shows the size because the text itself runs to megabytes.
    SCOPED_TRACE(text.size());
    Program p;
    ScriptedUi ui;
    const ScriptRun r = Script(p, ui, text);
    EXPECT_EQ(r.err, error);
    EXPECT_EQ(r.status, error.empty() ? 0 : 2);
    // BS is 7, plus 1 only when the text ends with "set BS 8" and no error came first. Only the
    // second case gives 8.
    EXPECT_EQ(p.settings.BS, 7u + (text.ends_with("set BS 8\n") && error.empty()));
  }
}

TEST(ScriptLines, AnEndlessDeviceIsRefusedAtItsFirstLine) {
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(BatchMain({"/dev/zero"}, in, out, err), 2);
  EXPECT_EQ(err.str(), "velk-batch: line 1: longer than 1048576 bytes\n");
}

TEST(ScriptLines, APipeStillServesAsTheScript) {
  ScratchDir dir;
  // The fifo is made in the scratch folder, so it is removed along with the folder's other files.
  ASSERT_EQ(mkfifo("script.fifo", 0600), 0) << std::strerror(errno);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child's open for writing blocks until BatchMain opens the fifo for reading. The child then
  // writes two lines and exits.
  if (child == 0) {
    WriteFile("script.fifo", "set BS 7\nbogus\n");
    _exit(0);
  }
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(BatchMain({"script.fifo"}, in, out, err), 2);
  EXPECT_EQ(err.str(), "velk-batch: line 2: unknown instruction: bogus\n");
  int status = 0;
  // Reaps the writer so no zombie is left; its status is not checked.
  waitpid(child, &status, 0);
}

// ---- a loop of symbolic links where an output file was named

TEST(SymbolicLinkLoop, EveryWriterRefusesItWithTheSystemTextAndKeepsTheLinks) {
  const std::pair<const char*, std::string> cases[] = {
      {"analysis rewrite", "set AnalysisFileName loop\nrun Analysis > Standard Similarity\n"},
      {"tree rewrite",
       "set TreeFileName loop\nrun Analysis > Standard Similarity\nanswer No\n"
       "run Trees > UPGMA (multifurcating)\n"},
      {"nexus export", "choose loop\nanswer Yes Yes\nrun File > Export > Nexus\n"},
      {"genepop export", "choose loop\nanswer No\nrun File > Export > GenePop\n"},
      {"data matrix", "choose loop\nrun File > Save DataMatrix\n"},
  };
  for (const auto& [name, script] : cases) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    // loop and loop2 point at each other, so resolving either fails with ELOOP.
    fs::create_symlink("loop2", "loop");
    fs::create_symlink("loop", "loop2");
    Program p;
    ScriptedUi ui;
    TwelveIndividuals(p);
    const ScriptRun r = Script(p, ui, script);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::vector<std::string> errors = Errors(ui);
    // Several errors may appear; the last one must carry the ELOOP text.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find(std::strerror(ELOOP)), std::string::npos) << errors.back();
    // Both names must still be links afterwards, not files written in their place.
    EXPECT_TRUE(fs::is_symlink("loop"));
    EXPECT_TRUE(fs::is_symlink("loop2"));
    EXPECT_TRUE(NoLeftovers());
  }
}

// ---- degenerate data: a clear message and nothing written

// AllData and the given groups of the data set's individuals.
void Groups(Program& p, const std::vector<std::pair<std::string, std::vector<std::string>>>& gs) {
  // BuildAllData reports to a recording reporter, so nothing is shown. The given groups are
  // appended after what it builds, in the order passed.
  testing::RecordingReporter quiet;
  BuildAllData(p.GroupList, p.data, p.ManagerGroup, quiet);
  for (const auto& [name, members] : gs) {
    dsfilterrec g;
    g.Name = name;
    g.Members = members;
    g.MemberCount = static_cast<uint16_t>(members.size());
    p.GroupList.push_back(g);
  }
}

TEST(Degenerate, TTestsWithReplacementOfAGroupWithoutAScoredCellWriteNothing) {
  for (const bool bowman : {true, false}) {
    SCOPED_TRACE(bowman ? "Bowman" : "bootstrap");
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    // Five individuals by four loci; d and e are '?' in every cell.
    SetData(p, {"1101", "0110", "1011", "????", "????"});
    p.data.IndivLabels = {"a", "b", "c", "d", "e"};
    // P2 holds d and e, so it has no scored cell at all.
    Groups(p, {{"AllData/P1", {"a", "b", "c"}}, {"AllData/P2", {"d", "e"}}});
    // Kind is set to 1 on every group, including those BuildAllData added.
    for (auto& g : p.GroupList) g.Kind = 1;
    p.settings.RMD = true;
    p.settings.SH = 10;
    p.settings.TTestBowman = bowman;
    p.settings.TTestBootstrap = !bowman;
    RunMenu(p, ui, {"Replicate Analyses", "Shannon t-tests"});
    // The same single message is expected for both tests, and no analysis.txt is written.
    EXPECT_EQ(Errors(ui),
              std::vector<std::string>{
                  "Every cell of group AllData/P2 is missing: replacing missing data would "
                  "test random values. No t-test written."});
    EXPECT_FALSE(fs::exists("analysis.txt"));
  }
}

TEST(Degenerate, AmovaWithoutLociSaysSo) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"1", "0", "1", "0"});
  p.data.IndivLabels = {"a", "b", "c", "d"};
  Groups(p, {{"AllData/P1", {"a", "b"}}, {"AllData/P2", {"c", "d"}}});
  // The data is built with one locus, then every locus field is cleared by hand. The data set
  // keeps four individuals and has zero loci.
  p.data.LocusCount = 0;
  p.data.DataMatrix.clear();
  p.data.MatrixSize = 0;
  p.data.LocusLabels.clear();
  RunMenu(p, ui, {"Analysis", "AMOVA..."});
  EXPECT_EQ(Errors(ui), std::vector<std::string>{
                            "No loci: every locus has been removed, so AMOVA has no data."});
  EXPECT_FALSE(fs::exists("analysis.txt"));
}

// While alive, the machine seems to have `bytes` of memory.
class SmallMachine {
 public:
  explicit SmallMachine(uint64_t bytes) { OverridePhysicalMemory(bytes); }
  // Passing 0 ends the override when the object goes out of scope.
  ~SmallMachine() { OverridePhysicalMemory(0); }
};

TEST(Degenerate, MatricesBeyondTheMachinesMemoryAreRefusedBeforeTheyAreMade) {
  // 1 << 20 bytes, so 64 * mb is 64 MiB.
  const uint64_t mb = 1 << 20;
  struct Case {
    const char* what;
    std::vector<std::string> path;
    uint32_t individuals;
    uint64_t memory;
    std::string message;
  };
  // 3000 individuals: a triangle of 4,501,500 entries.
  const Case cases[] = {
      {"standard similarity",
       {"Analysis", "Standard Similarity"},
       3000,
       64 * mb,
       "The Standard similarity matrix of 3000 individuals needs about 138 MB of memory, more "
       "than the 64 MB this machine has. Nothing was computed."},
      {"average similarity",
       {"Analysis", "Average Similarity"},
       3000,
       64 * mb,
       "Average similarity of 3000 individuals needs about 344 MB of memory, more than the 64 MB "
       "this machine has. Nothing was computed."},
      {"AMOVA",
       {"Analysis", "AMOVA..."},
       3000,
       16 * mb,
       "AMOVA of 3000 individuals needs about 35 MB of memory, more than the 16 MB this machine "
       "has. Nothing was computed."},
      {"PCoA",
       {"Analysis", "Principal Coordinates (PCoA)"},
       3000,
       128 * mb,
       "Principal coordinates of 3000 individuals needs about 207 MB of memory, more than the "
       "128 MB this machine has. Nothing was computed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    std::vector<std::string> rows;
    std::vector<std::string> names;
    for (uint32_t i = 0; i < c.individuals; ++i) {
      // Rows alternate "01" and "10", labelled i0 to i2999: 3000 individuals by 2 loci.
      rows.push_back(i % 2 ? "10" : "01");
      names.push_back("i" + std::to_string(i));
    }
    SetData(p, rows);
    p.data.IndivLabels = names;
    // The first 1500 labels go to P1 and the other 1500 to P2.
    Groups(p, {{"AllData/P1", {names.begin(), names.begin() + c.individuals / 2}},
               {"AllData/P2", {names.begin() + c.individuals / 2, names.end()}}});
    // PCoA works from a similarity matrix, so one is made here before memory is lowered. Only
    // PCoA's own check then meets the small machine.
    if (c.path.back() == "Principal Coordinates (PCoA)")
      Script(p, ui, "run Analysis > Standard Similarity\n");
    // The override lasts until the end of this loop pass, so the next case sets its own memory
    // size.
    SmallMachine machine(c.memory);
    RunMenu(p, ui, c.path);
    const std::vector<std::string> errors = Errors(ui);
    ASSERT_FALSE(errors.empty());
    // The last error is compared, since earlier messages may come before the refusal.
    EXPECT_EQ(errors.back(), c.message);
    // PCoA is skipped here because the Standard Similarity run before it may already have written
    // analysis.txt.
    if (c.path.back() != "Principal Coordinates (PCoA)") {
      EXPECT_FALSE(fs::exists("analysis.txt"));
    }
  }
}

// ---- mend 5: what is not a regular file

TEST(NotARegularFile, LoadAndTheTreeReaderRefuseDevicesPipesAndFolders) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo("pipe.txt", 0600), 0);
  fs::create_directory("folder.txt");
  // A device, a pipe and a folder, each standing where a file was named.
  for (const char* path : {"/dev/zero", "pipe.txt", "folder.txt"}) {
    SCOPED_TRACE(path);
    Program p;
    ScriptedUi ui;
    SetData(p, {"10"});
    Script(p, ui, std::string("load ") + path + "\n");
    // The load is refused with "Input file error", and the one-individual data set set up above
    // stays in place.
    EXPECT_EQ(Errors(ui), std::vector<std::string>{"Input file error"});
    EXPECT_EQ(p.data.IndivCount, 1);
    // The tree reader throws IoError for each path rather than returning an empty list.
    EXPECT_THROW(ReadTreeFile(path), IoError);
  }
}

// ---- mend 7: the writer never writes a file that reads back as another data set

TEST(SaveDataMatrix, ALabelTheReaderWouldTakeApartIsRefused) {
  struct Case {
    const char* label;
    const char* message;
  };
  const Case cases[] = {
      {"B*", "The label \"B*\" holds the end-of-data symbol \"*\". The data matrix was not saved."},
      {"x{y",
       "The label \"x{y\" holds the open-remark symbol \"{\". The data matrix was not saved."},
      {"y}",
       "The label \"y}\" holds the close-remark symbol \"}\". The data matrix was not saved."},
      {"a b",
       "The label \"a b\" holds a blank or a control character. The data matrix was not "
       "saved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    WriteFile("data.txt", kEarlier);
    Program p;
    ScriptedUi ui;
    SetData(p, {"10", "01", "11"});
    // Only the second label is replaced; the other two stay valid.
    p.data.IndivLabels[1] = c.label;
    Script(p, ui, "choose data.txt\nrun File > Save DataMatrix\n");
    EXPECT_EQ(Errors(ui), std::vector<std::string>{c.message});
    // data.txt still holds kEarlier, so nothing was written.
    EXPECT_EQ(ReadFile("data.txt"), kEarlier);
  }
}

// ---- mend 8: interrupts

TEST(Interrupt, ACancelledCommandIsReportedAndTheScriptGoesOnWithStatus130) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  TwelveIndividuals(p);
  // 20000 replicates; the completed run's output names this count.
  p.settings.SH = 20000;
  ui.QueueAnswer(Answer::Yes);  // write the result
  // The interrupt arrives before the first bootstrap: that one is cancelled, the second runs.
  RequestBatchCancel();
  const ScriptRun r = Script(p, ui,
                             "run Replicate Analyses > Bootstrap Shannon's Variance (SH+RMD)\n"
                             "run Replicate Analyses > Bootstrap Shannon's Variance (SH+RMD)\n");
  // The flag is cleared once the cancellation has been handled.
  EXPECT_FALSE(BatchCancelRequested());
  // The status is 130 even though the second command ran to its end.
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, "cancelled: Replicate Analyses > Bootstrap Shannon's Variance (SH+RMD)\n");
  // Exactly one "Bootstrap cancelled" status: only the first command was cancelled.
  EXPECT_EQ(
      std::count_if(ui.statuses().begin(), ui.statuses().end(),
                    [](const std::string& s) { return s.starts_with("Bootstrap cancelled"); }),
      1);
  const std::string out = ReadFile("analysis.txt");
  // analysis.txt holds the complete second run.
  EXPECT_NE(out.find("bootstrapped 20000 times"), std::string::npos) << out;
}

TEST(Interrupt, OneBetweenCommandsStopsTheScript) {
  Program p;
  ScriptedUi ui;
  // The request is already pending when the script starts.
  RequestBatchCancel();
  const ScriptRun r = Script(p, ui, "set BS 7\nset BS 8\n");
  EXPECT_EQ(r.status, 130);
  // BS is 7: the first line ran and the script stopped before the second.
  EXPECT_EQ(p.settings.BS, 7u);
  EXPECT_FALSE(BatchCancelRequested());
}

TEST(Interrupt, ASecondOneEndsTheProgramAtOnce) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The handler is installed only in the child, so the test process keeps its own SIGINT action.
    InstallInterruptHandler();
    raise(SIGINT);  // asks the running command to cancel
    // Exit codes 3 and 4 name which step failed: 3 if the first SIGINT set no flag, 4 if the
    // second returned instead of ending the process.
    if (!BatchCancelRequested()) _exit(3);
    raise(SIGINT);  // ends the program
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child must be ended by a signal, and that signal must be SIGINT.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

// ---- mend 9: a blank symbol, and a script that cannot be read

TEST(Set, ASymbolTakesTheCharacterAfterTheSingleSpaceAsWritten) {
  // The value is the character right after the single space following the name, and trailing
  // blanks are dropped. Two spaces therefore give " ", and "+  " gives "+".
  const std::pair<const char*, const char*> cases[] = {{"set EndOfDataSymbol \n", " "},
                                                       {"set EndOfDataSymbol #\n", "#"},
                                                       {"set EndOfDataSymbol  \n", " "},
                                                       {"set PresenceSymbol +  \n", "+"}};
  for (const auto& [line, value] : cases) {
    SCOPED_TRACE(line);
    Program p;
    ScriptedUi ui;
    const ScriptRun r = Script(p, ui, line);
    EXPECT_EQ(r.status, 0) << r.err;
    // "set " is 4 characters, so the name runs from index 4 to the next space. "set
    // EndOfDataSymbol #" gives "EndOfDataSymbol".
    const std::string name = std::string(line).substr(4, std::string(line).find(' ', 4) - 4);
    EXPECT_EQ(GetSetting(p, name), value);
  }
  Program p;
  ScriptedUi ui;
  // With no space after the name there is no value, and the line is refused with status 2.
  EXPECT_EQ(Script(p, ui, "set EndOfDataSymbol\n").status, 2);
}

TEST(Script, OneThatCannotBeReadIsExitTwoWithThePlatformText) {
  ScratchDir dir;
  fs::create_directory("folder");
  // A folder must fail with EISDIR and a missing file with ENOENT, each carrying the platform
  // text.
  for (const auto& [name, error] : {std::pair<std::string, int>{"folder", EISDIR},
                                    std::pair<std::string, int>{"missing.velk", ENOENT}}) {
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(BatchMain({name}, in, out, err), 2) << name;
    EXPECT_NE(err.str().find(std::strerror(error)), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace velk
