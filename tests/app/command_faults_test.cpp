// Faults from inside: an exception that a computation throws, on the command's thread or on a
// worker thread, or a worker thread that cannot be started, ends the command with a message and
// never the program.
#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/program.h"
#include "test_support.h"
#include "util/threads.h"

namespace velk {
namespace {

using testing::SetData;

void ThrowsInvalidArgument(Program&, Ui&) { throw std::invalid_argument("bad coefficient"); }
void ThrowsLogicError(Program&, Ui&) { throw std::logic_error("broken invariant"); }
void ThrowsSomethingElse(Program&, Ui&) { throw 42; }
void ThrowsThreadStart(Program&, Ui&) {
  RunShares(2, [](unsigned) {});
}

// Each kind of exception a handler may let pass ends in an "Error" box naming the command; the
// program carries on with the next command.
TEST(CommandFaults, AnExceptionOfAHandlerEndsTheCommandWithAMessage) {
  struct Case {
    Handler handler;
    const char* text;
  };
  const Case cases[] = {
      {ThrowsInvalidArgument, "\"Test item\" stopped: bad coefficient"},
      {ThrowsLogicError, "\"Test item\" stopped: broken invariant"},
      {ThrowsSomethingElse, "\"Test item\" stopped by an unknown error."},
  };
  for (const Case& c : cases) {
    Program p;
    ScriptedUi ui;
    MenuEntry entry;
    entry.path = {"&Trees", "&Test item"};
    entry.handler = c.handler;
    EXPECT_TRUE(RunCommand(p, ui, entry));
    ASSERT_EQ(ui.messages().size(), 1u) << c.text;
    EXPECT_EQ(ui.messages()[0].caption, "Error");
    EXPECT_EQ(ui.messages()[0].text, c.text);
    EXPECT_TRUE(ui.error_shown());
  }
}

TEST(CommandFaults, AThreadThatCannotStartIsReported) {
  Program p;
  ScriptedUi ui;
  MenuEntry entry;
  entry.path = {"&Trees", "Test item"};
  entry.handler = ThrowsThreadStart;
  {
    const testing::ThreadStartLimit none(0);
    RunCommand(p, ui, entry);
  }
  EXPECT_EQ(
      ui.LastMessage("Error").rfind("\"Test item\" stopped: Cannot start a worker thread: ", 0), 0u)
      << ui.LastMessage("Error");
}

// In velk-batch a real command whose worker threads cannot start: the text on the error stream,
// the script goes on, and the exit status is 1.
TEST(CommandFaults, BatchReportsAFailedReplicateSeriesWithStatusOne) {
  const testing::ScratchDir dir;
  Program p;
  std::ostringstream out, err;
  ScriptedUi ui(&out, &err);
  SetData(p, {"110100", "110001", "011100", "101110", "010101", "111000"});
  testing::ScriptRun run;
  {
    const testing::ThreadStartLimit none(0);
    run = testing::RunScriptText(p, ui,
                                 "set BS 20\n"
                                 "set ReplicateThreads 2\n"
                                 "run Replicate Analyses > Bootstrap Std. Jaccard Tree (BS+RMD)\n"
                                 "run Help > About\n");
  }
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(err.str().find("[Error] \"Bootstrap Std. Jaccard Tree (BS+RMD)\" stopped: Cannot "
                           "start a worker thread"),
            std::string::npos)
      << err.str();
  EXPECT_NE(out.str().find("Displaying About Box"), std::string::npos);
}

}  // namespace
}  // namespace velk
