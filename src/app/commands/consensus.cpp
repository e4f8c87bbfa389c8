// "&Trees": strict and majority-rule consensus of the trees of the consensus tree input file.
#include "trees/consensus.h"

#include <filesystem>
#include <string>
#include <vector>

#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "trees/newick.h"

namespace velk {

namespace {

enum class Kind { Strict, Majority };

// The confirmation comes first, then the input-file check, then the consensus output file's append
// question. Only after that are the trees read. The analysis file's question waits until a
// consensus has been built and not refused, so a command that stops early asks nothing about it.
void RunConsensus(Program& p, Ui& ui, Kind kind) {
  const Settings& s = p.settings;
  const std::string warning =
      kind == Kind::Strict
          ? "This function is still under development and may not work reliably\r\n"
            "Do you wish to continue anyway"
          : "This function is still under development and DOES NOT work reliably\r\n"
            "Do you wish to continue anyway";
  // Any answer but Yes, including a closed box, ends the command before a file is looked at.
  if (AskMessage(ui, warning, "Warning", Buttons::YesNo) != Answer::Yes) return;
  std::error_code ec;
  // With an error_code this call does not throw. A missing path, a folder or an unreachable path
  // all give false and end the command here.
  if (!std::filesystem::is_regular_file(s.ConsensusInFileName, ec)) {
    ErrorMessage(ui, "Consensus tree input file was not found.\r\n" + s.ConsensusInFileName +
                         "\r\nIt is chosen with \"File\" > \"Select File Names\" > \"Select "
                         "Consensus Tree Input File\".");
    return;
  }
  StatusMessage(p, ui,
                kind == Kind::Strict ? "Building strict consensus..."
                                     : "Building majority rule consensus... experimental");
  // The answer is kept, but it is used only at the end, and only when the result carries a tree
  // text.
  const bool rewrite = ConfirmAppend(ui, s.ConsensusOutFileName);
  const std::vector<std::string> trees = ReadTreeFile(s.ConsensusInFileName);
  if (trees.empty()) {
    ErrorMessage(ui, "The consensus tree input file holds no tree.");
    return;
  }
  UiReporter reporter(ui);
  // The listing is written piece by piece: it holds a line of every leaf for each cluster.
  const ConsensusResult r =
      kind == Kind::Strict ? StrictConsensus(trees, reporter, false)
                           : MajorityRuleConsensus(trees, s.MRConsensusThreshold, reporter, false);
  // A refused consensus writes neither file and skips the analysis-file question.
  if (r.refused) return;
  const bool rewrite_analysis = ConfirmAppend(ui, s.AnalysisFileName);
  AnalysisFile out(p, rewrite_analysis);
  // The listing reaches the analysis file piece by piece through the callback instead of being
  // built whole first.
  WriteClusterListing(r.table, static_cast<uint32_t>(trees.size()),
                      kind == Kind::Strict ? kStrictListingTitle : kMajorityListingTitle,
                      [&](const std::string& piece) { out.Write(piece); });
  out.Close();
  // Without a text, only the listing is written and the consensus output file stays untouched.
  if (r.text) WriteLineToFile(*r.text, s.ConsensusOutFileName, rewrite);
}

void StrictConsensus1Click(Program& p, Ui& ui) { RunConsensus(p, ui, Kind::Strict); }
void MajorityRuleConsensus1Click(Program& p, Ui& ui) { RunConsensus(p, ui, Kind::Majority); }

}  // namespace

void RegisterConsensusCommands(Registry& r) {
  r["&Trees > Strict Consensus"] = StrictConsensus1Click;
  r["&Trees > Majority Rule Consensus"] = MajorityRuleConsensus1Click;
}

}  // namespace velk
