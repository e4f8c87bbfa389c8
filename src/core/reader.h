// The input reader: a data block of one-character band symbols laid out as the file parameters
// say (orientation, names, symbols, remarks, end of data), read in three passes into the data
// set. Also the block-wise line reader that the group-block readers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/dataset.h"
#include "util/reporter.h"

namespace velk {

// The layout of a data file, as the "File Parameter Selection" dialog sets it. A symbol of '\0'
// means the dialog's field was left empty; callers refuse such a layout (SymbolsComplete).
struct FileFormat {
  bool IndivInColumns = true;
  bool IndivHeader = true;
  bool LocusHeader = false;
  char PresenceSymbol = '1';
  char AbsenceSymbol = '0';
  char AmbiguitySymbol = '?';
  char OpenRemarkSymbol = '{';
  char CloseRemarkSymbol = '}';
  char EndOfDataSymbol = '*';
  bool DelimitedData = true;
  bool AmbiguityNegative = false;  // writer only: "-" before a missing symbol

  // Header setting of the dimension along the lines (the column names in a header line) and of
  // the dimension down the file (a name at the start of every data line).
  bool ColumnHeader() const { return IndivInColumns ? IndivHeader : LocusHeader; }
  bool RowHeader() const { return IndivInColumns ? LocusHeader : IndivHeader; }
};

// NUL, space, tab, carriage return and line feed.
inline bool IsDelimiter(char c) {
  return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads a file line by line in large blocks, without a copy per line. A line ends at LF, at CR LF
// or at a lone CR (files from old Macs). A last line without a line end is a line; a file that
// ends with one has no empty line after it. A line may be of any length. Only regular files are
// read: a device or a pipe could block or never end.
class LineReader {
 public:
  explicit LineReader(size_t block_size = size_t{1} << 20);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // False when the file cannot be opened or is not a regular file (it stays closed; errno
  // tells why, EISDIR or EINVAL for what is not a regular file).
  bool Open(const std::string& path);
  // Closes the file and releases the block buffer.
  void Close();
  // Back to the first line.
  bool Rewind();
  // The next line; false at the end of the file or after a read error (failed()). The view is
  // valid until the next call of Next or AtEnd.
  bool Next(std::string_view& line);
  // True when no line follows. Invalidates the view of the last Next.
  bool AtEnd();
  bool failed() const { return failed_; }
  // The last Open refused something that is not a regular file.
  bool not_regular() const { return not_regular_; }

 private:
  bool Fill();  // reads the next block; false at the end of the file or on an error

  int fd_ = -1;
  size_t block_size_;
  std::vector<char> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  bool after_cr_ = false;  // the last line ended at a CR: a LF right after it belongs to it
  bool not_regular_ = false;
  std::string carry_;  // a line that runs over the end of a block
};

enum class ReadResult {
  Success,          // the data set was replaced and its original copy taken
  FailedUnchanged,  // the read stopped: the data set is untouched, whatever pass failed
};

// Reads the data block of `path` into `data`, reporting every failure through `reporter` with
// its message; a message about a line says which line and column, and which file parameter is
// the likely cause when the layout seems to be. The file is read in blocks of `block_size` bytes
// (tests use tiny ones).
ReadResult ReadDataFile(const std::string& path, const FileFormat& format, DataSet& data,
                        Reporter& reporter, size_t block_size = size_t{1} << 20);

}  // namespace velk
