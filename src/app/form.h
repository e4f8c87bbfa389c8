// A modal dialog as a form: a plain struct that holds the values of the dialog's controls and
// describes them, control by control, to a FormVisitor. The command fills the form, the Ui shows
// it (a Qt dialog built from the description, or answers from a script) and the command reads
// the edited values back. Controls keep the toolkit names: Edit1, CheckBox1, RadioGroup1, ...
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velk {

enum class EditKind {
  Text,    // free text
  Char,    // one character
  Digits,  // digits only (a masked edit)
};

// What a preview control shows: the first rows and columns of a table and a few lines of text.
struct PreviewContent {
  std::vector<std::string> column_names;
  std::vector<std::string> row_names;
  std::vector<std::vector<std::string>> cells;  // [row][column]
  std::string text;                             // under the table
};

class FormVisitor {
 public:
  virtual ~FormVisitor() = default;
  // A static text line of the dialog.
  virtual void Label(const std::string& name, const std::string& text) = 0;
  // An edit field. max_length 0 means no limit.
  virtual void Edit(const std::string& name, const std::string& caption, std::string& value,
                    EditKind kind = EditKind::Text, int max_length = 0) = 0;
  virtual void Check(const std::string& name, const std::string& caption, bool& value,
                     bool visible = true) = 0;
  // A radio group: index of the selected item, -1 for none.
  virtual void Radio(const std::string& name, const std::string& caption,
                     const std::vector<std::string>& items, int& index) = 0;
  // A drop-down list: index of the selected item.
  virtual void Combo(const std::string& name, const std::string& caption,
                     const std::vector<std::string>& items, int& index) = 0;
  // A list with a tick per item (check-list box); ticks has one entry per item.
  virtual void CheckList(const std::string& name, const std::string& caption,
                         const std::vector<std::string>& items, std::vector<bool>& ticks) = 0;
  // A frame (group box, or a bare bevel when the caption is empty) around the controls described
  // up to the matching EndFrame; frames nest. Only a drawn dialog cares: scripts ignore them.
  virtual void BeginFrame(const std::string& name, const std::string& caption) {
    (void)name;
    (void)caption;
  }
  virtual void EndFrame() {}
  // A view of what the dialog's values would do, computed by `compute` from the form's values as
  // they stand. A drawn dialog recomputes it whenever a control changes; scripts ignore it.
  virtual void Preview(const std::string& name, const std::string& caption,
                       const std::function<PreviewContent()>& compute) {
    (void)name;
    (void)caption;
    (void)compute;
  }
};

class Form {
 public:
  virtual ~Form() = default;
  // The dialog's window caption, for example "File Parameter Selection".
  virtual std::string Caption() const = 0;
  virtual void Visit(FormVisitor& v) = 0;
  // Whether the window's close control cancels the dialog like "Cancel"; when false it closes
  // the dialog as confirmed (Escape and "Cancel" still cancel).
  virtual bool CloseControlCancels() const { return true; }
  // Whether confirming the dialog removes or replaces data. Such a dialog has no default button:
  // Enter confirms nothing, only a click on "OK" does (Escape and closing still cancel).
  virtual bool ConfirmDestroysData() const { return false; }
};

}  // namespace velk
