/*
 * Opens analysis output files through SafeFile, which both OutputFile and ReplacingFile wrap, and
 * asks whether an existing file is appended to or rewritten. OutputFile checks the stream after
 * every write and throws IoError at once. Close adds the closing line before committing.
 */
#include "app/outfiles.h"

#include <filesystem>
#include <utility>

#include "app/messages.h"
#include "app/run_record.h"
#include "util/errors.h"
#include "util/format.h"

namespace velk {

namespace fs = std::filesystem;

std::optional<std::string> AskTsvFile(Ui& ui, const std::string& title,
                                      const std::string& initial_name) {
  FileDialogRequest request;
  request.save = true;
  request.title = title;
  request.initial_name = initial_name;
  request.default_ext = "tsv";
  request.filter = "Tab-separated Files (*.tsv)|*.tsv|All Files (*.*)|*.*";
  request.overwrite_prompt = true;
  return ui.FileDialog(request);
}

bool ConfirmAppend(Ui& ui, const std::string& file_name) {
  std::error_code ec;
  // The error_code overload does not throw; if the check itself fails, the file is taken as absent
  // and the creation below is tried.
  if (fs::exists(file_name, ec)) {
    const std::string text = "File already exists.\r\n\r\n" + file_name +
                             "\r\n\r\nAppend data to file rather than rewriting file?";
    // "No" empties the file: no keystroke may take it.
    return AskMessage(ui, text, "Output file exists", Buttons::YesNo, Answer::Yes) == Answer::No;
  }
  // Opened for appending so that a file which appears meanwhile is not emptied; false then means
  // appending to the new, empty file.
  std::ofstream create(file_name, std::ios::binary | std::ios::app);
  if (!create) throw IoErrorFromErrno("Cannot create " + file_name);
  return false;
}

OutputFile::OutputFile(const std::string& file_name, bool rewrite)
    : OutputFile(file_name, rewrite, std::string()) {}

OutputFile::OutputFile(const std::string& file_name, bool rewrite, std::string closing_line)
    : file_(file_name, rewrite ? FileWrite::Rewrite : FileWrite::Append),
      closing_line_(std::move(closing_line)) {}

OutputFile::~OutputFile() = default;

void OutputFile::Check() {
  if (!file_.stream()) throw IoErrorFromErrno("Cannot write " + file_.name());
}

OutputFile& OutputFile::Write(const std::string& text) {
  file_.stream() << text;
  Check();
  return *this;
}

OutputFile& OutputFile::Line(const std::string& text) {
  file_.stream() << text << "\r\n";
  Check();
  return *this;
}

void OutputFile::Close() {
  if (!closing_line_.empty()) Line(closing_line_);
  file_.Commit();
}

// RecordLine is built when the file is opened, so the remark describes the state at that moment,
// not at Close.
AnalysisFile::AnalysisFile(const Program& p, bool rewrite)
    : OutputFile(p.settings.AnalysisFileName, rewrite,
                 p.settings.ReproducibilityRecord ? RecordLine(p) : std::string()) {}

ReplacingFile::ReplacingFile(const std::string& target) : file_(target, FileWrite::Rewrite) {}

ReplacingFile::~ReplacingFile() = default;

// Unlike OutputFile::Line, no check follows the write, so a failed line does not throw here.
ReplacingFile& ReplacingFile::Line(const std::string& text) {
  file_.stream() << text << "\r\n";
  return *this;
}

void ReplacingFile::Commit() { file_.Commit(); }

// For example, 0.1234 becomes 12.34 and then "12.34 %".
std::string FormatPercent(long double x) { return RealToTextWD(x * 100, 5, 2) + " %"; }

}  // namespace velk
