// The status area and the message boxes through which every command reports.
#pragma once

#include <optional>
#include <string>

#include "app/program.h"
#include "app/ui.h"

namespace velk {

// Puts text into the status area (scrolling when all six lines are taken) and, while logging,
// appends it to the log as one line.
void StatusMessage(Program& p, Ui& ui, const std::string& text);
// A box with caption "Error" and OK; nothing is logged.
void ErrorMessage(Ui& ui, const std::string& text);
// `safe`: the answer that keeps data as it is, where another one destroys or replaces data
// (Ui::Message).
Answer AskMessage(Ui& ui, const std::string& text, const std::string& caption, Buttons buttons,
                  std::optional<Answer> safe = std::nullopt);
// The data guard: true when a data set is loaded, else the error box with `text`.
bool RequireData(const Program& p, Ui& ui, const std::string& text = "No data loaded!");

// Status lines as shown: placeholders ("LabelN" at position N) read as empty.
std::string StatusLineShown(const Program& p, int position);

// Connects computation code's Reporter to the message boxes.
class UiReporter : public Reporter {
 public:
  explicit UiReporter(Ui& ui) : ui_(ui) {}
  void Error(const std::string& text) override { ErrorMessage(ui_, text); }
  Answer Ask(const std::string& text, const std::string& caption, Buttons buttons) override {
    return AskMessage(ui_, text, caption, buttons);
  }

 private:
  Ui& ui_;
};

// Message texts and captions are at most 999 characters.
std::string CutMessage(const std::string& text);

}  // namespace velk
