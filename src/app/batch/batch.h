// velk-batch: runs menu commands from a script, without a window.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace velk {

struct Program;
class ScriptedUi;

// Runs one script line by line. Returns the exit status: 0 ran to its end without an "Error"
// box, 1 an "Error" box was shown, 2 a line could not be read (reported on err with its number;
// nothing after it runs).
int RunScript(Program& p, ScriptedUi& ui, std::istream& script, std::ostream& err);

// The whole program: arguments without the program name; script "-" reads `in`.
int BatchMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err);

// Asks the running series to stop at its next progress report (SIGINT in velk-batch).
void RequestBatchCancel();

}  // namespace velk
