// "&Help" menu: the About box and the help document.
#include <filesystem>

#include "app/help_document.h"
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

// The guide in the working folder first; without one there, the copy beside the program or the
// installed one. When none is found the viewer is asked for the plain name, so the person sees
// the same "cannot open" message as before.
void Help(Program&, Ui& ui) {
  const auto exists = [](const std::filesystem::path& place) {
    std::error_code ec;
    return std::filesystem::is_regular_file(place, ec);
  };
  const std::vector<std::filesystem::path> places = HelpDocumentPlaces(ProgramDir());
  const auto found = FindHelpDocument(places, exists);
  if (!found) {
    std::string text = std::string("The user guide ") + kHelpDocumentName +
                       " was not found. It was looked for as:";
    for (const auto& place : places) text += "\r\n" + place.string();
    ErrorMessage(ui, text);
    return;
  }
  const std::string error = ui.OpenDocument(found->string());
  if (!error.empty()) ErrorMessage(ui, "The user guide could not be opened.\r\n" + error);
}

}  // namespace

void RegisterHelpCommands(Registry& r) {
  r["&Help > &About"] = About;
  r["&Help > &Help"] = Help;
}

}  // namespace velk
