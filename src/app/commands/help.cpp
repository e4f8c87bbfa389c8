// "&Help" menu: the About box and the help document.
#include "app/menu.h"
#include "app/messages.h"

namespace velk {

namespace {

constexpr const char* kAboutText =
    "VELK - Velkmark 1.03dev3L\r\n"
    "Similarity, clustering and diversity analysis of dominant-marker data\r\n"
    "(AFLP, RAPD, ISSR) with explicit treatment of missing data.\r\n"
    "\r\n"
    "Written by the VELK developers.\r\n"
    "\r\n"
    "System Requirements: Win32 system & at least a 486 processor (w/CPUID) with FPU.\r\n"
    "\r\n"
    "This program is provided \"as is\", without warranty of any kind, express or implied,\r\n"
    "including but not limited to the warranties of merchantability, fitness for a\r\n"
    "particular purpose and noninfringement. In no event shall the authors be liable for\r\n"
    "any claim, damages or other liability arising from the use of this program or of\r\n"
    "the results it produces. Check your results before you publish them.";

void About(Program& p, Ui& ui) {
  StatusMessage(p, ui, "Displaying About Box");
  AskMessage(ui, kAboutText, "About this program", Buttons::OK);
}

void Help(Program&, Ui& ui) {
  const std::string error = ui.OpenDocument("velkhelp.pdf");
  if (!error.empty()) ErrorMessage(ui, error);
}

}  // namespace

void RegisterHelpCommands(Registry& r) {
  r["&Help > &About"] = About;
  r["&Help > &Help"] = Help;
}

}  // namespace velk
