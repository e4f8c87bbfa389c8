// Where "&Help" finds the user guide: the working folder first, then beside the program, then
// the installed documentation folder; the first place that holds it wins.
#include "app/help_document.h"

#include <gtest/gtest.h>

#include <set>

#include "app/batch/scripted_ui.h"
#include "test_support.h"

namespace velk {
namespace {

namespace fs = std::filesystem;

TEST(HelpDocument, PlacesInOrderFromTheProgramFolder) {
  const auto places = HelpDocumentPlaces("/opt/velk/bin");
  const std::vector<fs::path> expected = {"velkhelp.pdf", "/opt/velk/bin/velkhelp.pdf",
                                          "/opt/velk/share/doc/velk/velkhelp.pdf"};
  EXPECT_EQ(places, expected);
  // Without a known program folder only the working folder is tried.
  EXPECT_EQ(HelpDocumentPlaces(""), std::vector<fs::path>{"velkhelp.pdf"});
}

TEST(HelpDocument, TheFirstPlaceThatHoldsItWins) {
  const std::vector<fs::path> places = HelpDocumentPlaces("/p/bin");
  const fs::path cwd = places[0], beside = places[1], installed = places[2];
  struct Case {
    std::set<fs::path> present;
    std::optional<fs::path> found;
  };
  const std::vector<Case> cases = {
      {{cwd, beside, installed}, cwd},
      {{beside, installed}, beside},
      {{cwd, installed}, cwd},
      {{installed}, installed},
      {{}, std::nullopt},
      {{"/elsewhere/velkhelp.pdf"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found =
        FindHelpDocument(places, [&](const fs::path& place) { return c.present.count(place); });
    EXPECT_EQ(found, c.found) << "with " << c.present.size() << " copies present";
  }
}

// What the viewer was asked to open.
class RecordingUi : public ScriptedUi {
 public:
  std::string OpenDocument(const std::string& path) override {
    opened.push_back(path);
    return ScriptedUi::OpenDocument(path);
  }
  std::vector<std::string> opened;
};

TEST(HelpDocument, HelpOpensTheCopyInTheWorkingFolderByItsPlainName) {
  testing::ScratchDir dir;
  for (const bool present : {false, true}) {
    if (present) testing::WriteFile("velkhelp.pdf", "%PDF-1.4\n");
    Program p;
    RecordingUi ui;
    testing::RunMenu(p, ui, {"Help", "Help"});
    // The test program's own folder holds no guide: the plain name is opened when the working
    // folder has it; without it nothing is opened and the places looked at are named.
    EXPECT_EQ(ui.opened,
              present ? std::vector<std::string>{"velkhelp.pdf"} : std::vector<std::string>{});
    EXPECT_EQ(ui.error_shown(), !present);
    if (!present) {
      EXPECT_EQ(ui.LastMessage("Error").rfind(
                    "The user guide velkhelp.pdf was not found. It was looked for as:\r\n"
                    "velkhelp.pdf\r\n",
                    0),
                0u)
          << ui.LastMessage("Error");
    }
    EXPECT_TRUE(ui.statuses().empty());
  }
}

// A desktop without a program for the guide: the box says so and where the guide is.
TEST(HelpDocument, NoProgramToOpenTheGuideIsReportedWithItsPath) {
  testing::ScratchDir dir;
  testing::WriteFile("velkhelp.pdf", "%PDF-1.4\n");
  struct NoViewerUi : ScriptedUi {
    std::string OpenDocument(const std::string& path) override {
      return "No program to open the document was found.\r\nIt is /somewhere/" + path;
    }
  } ui;
  Program p;
  testing::RunMenu(p, ui, {"Help", "Help"});
  EXPECT_EQ(ui.LastMessage("Error"),
            "The user guide could not be opened.\r\nNo program to open the document was "
            "found.\r\nIt is /somewhere/velkhelp.pdf");
}

}  // namespace
}  // namespace velk
