#include "app/outfiles.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "app/messages.h"
#include "util/errors.h"
#include "util/format.h"

namespace velk {

namespace fs = std::filesystem;

bool ConfirmAppend(Ui& ui, const std::string& file_name) {
  std::error_code ec;
  if (fs::exists(file_name, ec)) {
    const std::string text = "File already exists.\r\n\r\n" + file_name +
                             "\r\n\r\nAppend data to file rather than rewriting file?";
    return AskMessage(ui, text, "Output file exists", Buttons::YesNo) != Answer::Yes;
  }
  std::ofstream create(file_name, std::ios::binary | std::ios::app);
  if (!create) throw IoErrorFromErrno("Cannot create " + file_name);
  return false;
}

OutputFile::OutputFile(const std::string& file_name, bool rewrite) : name_(file_name) {
  errno = 0;
  out_.open(file_name, std::ios::binary | (rewrite ? std::ios::trunc : std::ios::app));
  if (!out_) throw IoErrorFromErrno("Cannot open " + file_name);
}

OutputFile::~OutputFile() = default;

void OutputFile::Check() {
  if (!out_) throw IoErrorFromErrno("Cannot write " + name_);
}

OutputFile& OutputFile::Write(const std::string& text) {
  out_ << text;
  Check();
  return *this;
}

OutputFile& OutputFile::Line(const std::string& text) {
  out_ << text << "\r\n";
  Check();
  return *this;
}

void OutputFile::Close() {
  out_.flush();
  Check();
  out_.close();
  if (out_.fail()) throw IoErrorFromErrno("Cannot close " + name_);
}

ReplacingFile::ReplacingFile(const std::string& target)
    : target_(target), temp_(target + ".velk-tmp") {
  errno = 0;
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  if (!out_) throw IoErrorFromErrno("Cannot create " + temp_);
}

ReplacingFile::~ReplacingFile() {
  if (!committed_) {
    out_.close();
    std::error_code ec;
    fs::remove(temp_, ec);
  }
}

ReplacingFile& ReplacingFile::Line(const std::string& text) {
  out_ << text << "\r\n";
  return *this;
}

void ReplacingFile::Commit() {
  out_.flush();
  if (!out_) throw IoErrorFromErrno("Cannot write " + temp_);
  out_.close();
  if (out_.fail()) throw IoErrorFromErrno("Cannot close " + temp_);
  std::error_code ec;
  fs::rename(temp_, target_, ec);
  if (ec) throw IoError("Cannot replace " + target_ + ": " + ec.message());
  committed_ = true;
}

std::string FormatPercent(long double x) { return RealToTextWD(x * 100, 5, 2) + " %"; }

}  // namespace velk
