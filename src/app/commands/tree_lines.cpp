// "&Options" → "Tree Line &Ending...": the NUL byte at the end of every written tree line is
// the classic format that older tree files and VELK's readers share; other programs' Newick
// readers warn about it or stop at it, so it can be switched off.
#include "app/forms/tree_lines.h"

#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"

namespace velk {

namespace {

void TreeLineEnding1Click(Program& p, Ui& ui) {
  TTreeLineDlg dialog;
  dialog.CheckBox1 = p.settings.TreeLineNul;
  if (!ui.ShowForm(dialog)) return;
  p.settings.TreeLineNul = dialog.CheckBox1;
  StatusMessage(p, ui,
                std::string("Tree lines end with a NUL byte: ") + FormatBool(dialog.CheckBox1));
}

}  // namespace

void RegisterTreeLineCommands(Registry& r) {
  r["&Options > Tree Line &Ending..."] = TreeLineEnding1Click;
}

}  // namespace velk
