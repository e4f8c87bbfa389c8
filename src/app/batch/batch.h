// velk-batch: runs menu commands from a script, without a window.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace velk {

struct Program;
class ScriptedUi;

// Runs one script line by line (lines end at LF, CR LF or a lone CR). Returns the exit status: 0
// ran to its end without an "Error" box, 1 an "Error" box was shown, 2 a line could not be read
// (reported on err with its number; nothing after it runs), 130 an interrupt (Ctrl-C) cancelled a
// command ("cancelled: <command>" on err; the script goes on) or came between commands (the
// script stops there).
int RunScript(Program& p, ScriptedUi& ui, std::istream& script, std::ostream& err);

// The whole program: arguments without the program name; script "-" reads `in`.
int BatchMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err);

// Asks the running series to stop at its next progress report (SIGINT in velk-batch).
void RequestBatchCancel();
bool BatchCancelRequested();
// The request is spent: the next command runs in full.
void ResetBatchCancel();
// SIGINT asks the running command to cancel; a second one, before that command ends, ends the
// program at once (killed by the signal, as a shell reports an interrupt).
void InstallInterruptHandler();

}  // namespace velk
