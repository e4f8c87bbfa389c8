// What a command may ask of the person in front of it. QtUi shows real windows; ScriptedUi
// answers from a queue (the batch runner and the tests).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/views.h"
#include "util/reporter.h"

namespace velk {

struct FileDialogRequest {
  bool save = false;
  std::string title;         // empty: the toolkit's default title
  std::string filter;        // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"
  std::string initial_dir;   // empty: the working folder
  std::string initial_name;
  std::string default_ext;   // empty: none added
  bool overwrite_prompt = false;
};

class GroupManager;

class Ui {
 public:
  virtual ~Ui() = default;

  // `safe` names the answer that leaves data as it is when another answer of the box destroys
  // or replaces data: Escape, the window's close control and Enter on the default button give
  // it. Without it, Escape and closing give No (or Cancel) and the first button is the default.
  virtual Answer Message(const std::string& text, const std::string& caption, Buttons buttons,
                         std::optional<Answer> safe) = 0;
  // A path, or nothing when the person cancelled.
  virtual std::optional<std::string> FileDialog(const FileDialogRequest& request) = 0;
  // True for OK, false for Cancel.
  virtual bool ShowForm(Form& form) = 0;
  // The Group Manager, modal: the person's clicks run the manager's handlers until the dialog
  // closes ("OK" and "Cancel" run theirs; the window's close control neither).
  virtual void ShowGroupManager(GroupManager& manager) = 0;

  // Notifications.
  // The status area now shows `lines`; `added` is the text just put in.
  virtual void StatusChanged(const std::array<std::string, 6>& lines, const std::string& added) = 0;
  virtual void MenuCaptionChanged(const std::string& old_caption,
                                  const std::string& new_caption) = 0;
  virtual void GroupMenuChanged(const std::vector<std::string>& items) = 0;
  // Progress of a long series; returns false when the person asked to cancel.
  virtual bool Progress(uint64_t done, uint64_t total) = 0;
  // Opens a document with the desktop's viewer; returns an error text, empty on success.
  virtual std::string OpenDocument(const std::string& path) = 0;
  // Opens (or raises) a window that shows data or results. Without windows there is nothing to
  // show: the batch runner keeps the default.
  virtual void ShowView(const ViewRequest& request) { (void)request; }
};

}  // namespace velk
