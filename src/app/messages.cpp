/*
 * Keeps Program::status, six lines in which a line counts as free when it is empty or reads
 * "LabelN" at position N, and shows every message box through Ui::Message with texts cut to 999
 * characters.
 */
#include "app/messages.h"

#include <cerrno>
#include <cstring>

namespace velk {

namespace {

bool IsFree(const std::string& line, int position) {
  return line.empty() || line == "Label" + std::to_string(position);
}

}  // namespace

std::string CutMessage(const std::string& text) { return text.substr(0, 999); }

std::string StatusLineShown(const Program& p, int position) {
  const std::string& line = p.status[position - 1];
  return IsFree(line, position) ? std::string() : line;
}

void StatusMessage(Program& p, Ui& ui, const std::string& text) {
  int taken = 0;
  // Taken lines are counted, not searched for, so new text goes right after them: with two taken
  // it lands at index 2, the third line; with six taken, all lines move up one and the top one is
  // lost.
  for (int k = 0; k < 6; ++k) taken += !IsFree(p.status[k], k + 1);
  if (taken < 6) {
    p.status[taken] = text;
  } else {
    for (int k = 0; k < 5; ++k) p.status[k] = p.status[k + 1];
    p.status[5] = text;
  }
  // Remaining placeholders become empty strings, the form Ui::StatusChanged receives for free
  // lines.
  for (int k = 0; k < 6; ++k)
    if (IsFree(p.status[k], k + 1)) p.status[k].clear();
  ui.StatusChanged(p.status, text);
  if (p.LoggingOn && p.log.is_open()) {
    // errno is reset so the message reports this write's error; EIO is used when the stream failed
    // without setting errno.
    errno = 0;
    p.log << text << "\r\n";
    p.log.flush();
    if (!p.log) {
      // A log that cannot be written is turned off, so the error is shown once, not per line.
      const std::string error =
          "Cannot write " + p.settings.LogFileName + ": " + std::strerror(errno != 0 ? errno : EIO);
      p.log.close();
      p.log.clear();
      p.LoggingOn = false;
      const std::string old = p.log_caption;
      p.log_caption = "Turn log on";
      ui.MenuCaptionChanged(old, p.log_caption);
      ErrorMessage(ui, error);
    }
  }
}

void ErrorMessage(Ui& ui, const std::string& text) {
  ui.Message(CutMessage(text), "Error", Buttons::OK, std::nullopt);
}

Answer AskMessage(Ui& ui, const std::string& text, const std::string& caption, Buttons buttons,
                  std::optional<Answer> safe) {
  return ui.Message(CutMessage(text), CutMessage(caption), buttons, safe);
}

bool RequireData(const Program& p, Ui& ui, const std::string& text) {
  if (p.data.DataLoaded) return true;
  ErrorMessage(ui, text);
  return false;
}

}  // namespace velk
