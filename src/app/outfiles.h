// Output files: the append-or-rewrite question, opening for append or rewrite, and the small
// formatting operations the analyses share. Every line ends with CR LF.
#pragma once

#include <fstream>
#include <optional>
#include <string>

#include "app/program.h"
#include "app/ui.h"
#include "util/safe_file.h"

namespace velk {

// True: the file is to be rewritten; false: appended to. Asks when the file exists, otherwise
// creates it empty.
bool ConfirmAppend(Ui& ui, const std::string& file_name);

// Asks where a table for R or a spreadsheet goes (a save dialog for .tsv files with an overwrite
// prompt); empty when the person cancelled.
std::optional<std::string> AskTsvFile(Ui& ui, const std::string& title,
                                      const std::string& initial_name);

// A text file opened for an analysis section. Errors throw IoError with the system's text. The
// section goes in whole or not at all: a rewrite replaces the file only when complete, an append
// that fails (or is left without Close) is cut back to the file's earlier length.
class OutputFile {
 public:
  OutputFile(const std::string& file_name, bool rewrite);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes text without a line end.
  OutputFile& Write(const std::string& text);
  // Writes text and CR LF.
  OutputFile& Line(const std::string& text = "");
  // Flushes and closes; throws IoError when anything failed.
  void Close();
  std::ofstream& stream() { return file_.stream(); }

 protected:
  // closing_line (unless empty) is written as the last line by Close: the one place a block of
  // a file is finished.
  OutputFile(const std::string& file_name, bool rewrite, std::string closing_line);

 private:
  void Check();
  SafeFile file_;
  const std::string closing_line_;
};

// The analysis output file (AnalysisFileName). While the ReproducibilityRecord setting is on,
// every block written through it ends with the record's remark line; off, the file is exactly
// what the block writes.
class AnalysisFile : public OutputFile {
 public:
  AnalysisFile(const Program& p, bool rewrite);
};

// A file that replaces an earlier one: written under a temporary name beside the target (a
// symbolic link is followed, never replaced) and renamed over it by Commit with the target's
// permissions, so a failed write never destroys the earlier file.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& target);
  ~ReplacingFile();  // removes the temporary file unless committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  std::ofstream& stream() { return file_.stream(); }
  ReplacingFile& Line(const std::string& text = "");
  void Commit();                      // throws IoError
  SafeFile& file() { return file_; }  // for CommitAll

 private:
  SafeFile file_;
};

// x * 100 with 2 decimals in at least 5 characters, then " %".
std::string FormatPercent(long double x);
inline std::string FormatBool(bool b) { return b ? "true" : "false"; }

}  // namespace velk
