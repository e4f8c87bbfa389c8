// "&Options" → "&Reproducibility Record...": switches the remark line that follows each block of
// the analysis output file. Off at start, so the analysis file keeps its classic layout.
#include "app/forms/reproducibility.h"

#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "app/run_record.h"

namespace velk {

namespace {

void ReproducibilityRecord1Click(Program& p, Ui& ui) {
  TReproducibilityDlg dialog;
  dialog.CheckBox1 = p.settings.ReproducibilityRecord;
  if (!ui.ShowForm(dialog)) return;
  p.settings.ReproducibilityRecord = dialog.CheckBox1;
  if (dialog.CheckBox1) TakeDigest(p.record);
  StatusMessage(p, ui,
                std::string("Reproducibility record in the analysis output file: ") +
                    FormatBool(dialog.CheckBox1));
}

}  // namespace

void RegisterRecordCommands(Registry& r) {
  r["&Options > &Reproducibility Record..."] = ReproducibilityRecord1Click;
}

}  // namespace velk
