#include "core/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace velk {

// ---------------------------------------------------------------------------------------------
// LineReader

LineReader::LineReader(size_t block_size) : block_size_(block_size > 0 ? block_size : 1) {}

LineReader::~LineReader() { Close(); }

bool LineReader::Open(const std::string& path) {
  Close();
  not_regular_ = false;
  // Opened without waiting (a pipe with no writer would block) and refused unless it is a regular
  // file: a device or a pipe may never end.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ >= 0) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      not_regular_ = true;
      ::close(fd_);
      fd_ = -1;
      errno = error;
    } else {
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
  }
  if (fd_ >= 0) buf_.resize(block_size_);
  pos_ = end_ = 0;
  eof_ = failed_ = after_cr_ = false;
  carry_.clear();
  return fd_ >= 0;
}

void LineReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::vector<char>().swap(buf_);
  std::string().swap(carry_);
  pos_ = end_ = 0;
}

bool LineReader::Rewind() {
  pos_ = end_ = 0;
  eof_ = after_cr_ = false;
  carry_.clear();
  if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    failed_ = true;
    return false;
  }
  failed_ = false;
  return true;
}

bool LineReader::Fill() {
  pos_ = end_ = 0;
  if (eof_ || failed_) return false;
  if (fd_ < 0) {
    failed_ = true;
    return false;
  }
  ssize_t n;
  do {
    n = ::read(fd_, buf_.data(), buf_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    failed_ = true;
    return false;
  }
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ = static_cast<size_t>(n);
  return true;
}

bool LineReader::Next(std::string_view& line) {
  carry_.clear();
  for (;;) {
    if (pos_ < end_) {
      // The LF of a CR LF split over two blocks.
      if (after_cr_) {
        after_cr_ = false;
        if (buf_[pos_] == '\n' && carry_.empty()) {
          ++pos_;
          continue;
        }
      }
      const char* start = buf_.data() + pos_;
      const size_t avail = end_ - pos_;
      const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
      const size_t before_nl = nl != nullptr ? static_cast<size_t>(nl - start) : avail;
      const char* cr = static_cast<const char*>(std::memchr(start, '\r', before_nl));
      if (cr != nullptr || nl != nullptr) {
        // A line ends at LF, at CR LF or at a lone CR.
        const char* stop = cr != nullptr ? cr : nl;
        const size_t n = static_cast<size_t>(stop - start);
        size_t skip = n + 1;
        if (cr != nullptr && cr + 1 == nl) ++skip;
        if (cr != nullptr && cr + 1 == start + avail) after_cr_ = true;
        pos_ += skip;
        if (carry_.empty()) {
          line = std::string_view(start, n);
        } else {
          carry_.append(start, n);
          line = carry_;
        }
        return true;
      }
      carry_.append(start, avail);
      pos_ = end_;
    }
    if (!Fill()) {
      if (failed_ || carry_.empty()) return false;
      line = carry_;
      return true;
    }
  }
}

bool LineReader::AtEnd() {
  for (;;) {
    if (pos_ < end_) {
      if (after_cr_ && buf_[pos_] == '\n') {
        after_cr_ = false;
        ++pos_;
        continue;
      }
      return false;
    }
    if (!Fill()) return true;
  }
}

// ---------------------------------------------------------------------------------------------
// ReadDataFile

namespace {

constexpr uint8_t kNoCell = 0xFF;
constexpr size_t kMaxCells = 2147483647;

const std::array<bool, 256>& DelimiterTable() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = IsDelimiter(static_cast<char>(c));
    return t;
  }();
  return table;
}

inline bool Delim(char c) { return DelimiterTable()[static_cast<unsigned char>(c)]; }

// Number of tokens of s; the first two are returned in `first` and `second` when present.
size_t CountTokens(std::string_view s, std::string_view* first = nullptr,
                   std::string_view* second = nullptr) {
  const auto& delim = DelimiterTable();
  size_t count = 0;
  size_t k = 0;
  const size_t n = s.size();
  while (k < n) {
    while (k < n && delim[static_cast<unsigned char>(s[k])]) ++k;
    if (k == n) break;
    const size_t begin = k;
    while (k < n && !delim[static_cast<unsigned char>(s[k])]) ++k;
    if (count == 0 && first) *first = s.substr(begin, k - begin);
    if (count == 1 && second) *second = s.substr(begin, k - begin);
    ++count;
  }
  return count;
}

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && Delim(s[b])) ++b;
  while (e > b && Delim(s[e - 1])) --e;
  return s.substr(b, e - b);
}

class DataReader {
 public:
  DataReader(const FileFormat& f, Reporter& r, size_t block_size)
      : f_(f), r_(r), block_size_(block_size) {
    code_.fill(kNoCell);
    // Later assignments win: absence over ambiguity over presence.
    code_[static_cast<unsigned char>(f.PresenceSymbol)] = kPresent;
    code_[static_cast<unsigned char>(f.AmbiguitySymbol)] = kMissing;
    code_[static_cast<unsigned char>(f.AbsenceSymbol)] = kAbsent;
  }

  ReadResult Read(const std::string& path, DataSet& d);

 private:
  // The line without its remarks and without delimiters at both ends.
  std::string_view Clean(std::string_view line) {
    const char open = f_.OpenRemarkSymbol, close = f_.CloseRemarkSymbol;
    if (std::memchr(line.data(), open, line.size()) == nullptr) return Trim(line);
    scratch_.clear();
    size_t k = 0;
    while (k < line.size()) {
      const size_t o = line.find(open, k);
      if (o == std::string_view::npos) {
        scratch_.append(line.substr(k));
        break;
      }
      scratch_.append(line.substr(k, o - k));
      const size_t c = line.find(close, o + 1);
      if (c == std::string_view::npos) break;  // an unclosed remark takes the rest of the line
      k = c + 1;
    }
    return Trim(scratch_);
  }

  bool IsEnd(std::string_view clean) const {
    return std::memchr(clean.data(), f_.EndOfDataSymbol, clean.size()) != nullptr;
  }

  // Pass 2's test of one data line; an empty text is a row, otherwise the message.
  const char* RowError(std::string_view clean) const {
    const bool rows = f_.RowHeader();
    if (f_.DelimitedData) {
      const size_t want = rows ? c_ + 1 : c_;
      if (CountTokens(clean) != want)
        return rows ? "Cannot interpret data block(1a)" : "Cannot interpret data block(2a)";
      return "";
    }
    std::string_view first, second;
    const size_t t = CountTokens(clean, &first, &second);
    if (rows) {
      if (t != 2 || second.size() != c_) return "Cannot interpret data block(1)";
    } else {
      if (t != 1 || first.size() != c_) return "Cannot interpret data block(2)";
    }
    return "";
  }

  // Pass 3: stores the cells of one data line as a row of C bytes; false when they do not
  // number C. The row name, when there is one, goes to `name`.
  bool ReadRow(std::string_view clean, uint8_t* row, std::string_view& name) const {
    std::string_view rest = clean;
    if (f_.RowHeader()) {
      size_t k = 0;
      while (k < clean.size() && !Delim(clean[k])) ++k;
      name = clean.substr(0, k);
      rest = clean.substr(k);
    }
    size_t count = 0;
    for (char ch : rest) {
      const uint8_t v = code_[static_cast<unsigned char>(ch)];
      if (v == kNoCell) continue;
      if (count == c_) return false;
      row[count++] = v;
    }
    return count == c_;
  }

  // The column (from 1) in the line as read of character `offset` of its cleaned text (remarks
  // removed, delimiters stripped at both ends); an offset past the text gives the column just
  // after its last character.
  size_t ColumnOf(std::string_view line, size_t offset) const {
    const char open = f_.OpenRemarkSymbol, close = f_.CloseRemarkSymbol;
    bool in_remark = false, leading = true;
    size_t kept = 0, after_last = 1;
    for (size_t k = 0; k < line.size(); ++k) {
      const char ch = line[k];
      if (in_remark) {
        in_remark = ch != close;
        continue;
      }
      if (ch == open) {
        in_remark = true;
        continue;
      }
      if (leading && Delim(ch)) continue;
      leading = false;
      if (kept == offset) return k + 1;
      ++kept;
      if (!Delim(ch)) after_last = k + 2;
    }
    return after_last;
  }

  // Offset in `clean` of token `index` (from 0); the text's size when it has fewer tokens.
  static size_t TokenOffset(std::string_view clean, size_t index) {
    size_t k = 0, count = 0;
    while (k < clean.size()) {
      while (k < clean.size() && Delim(clean[k])) ++k;
      if (k == clean.size()) break;
      if (count++ == index) return k;
      while (k < clean.size() && !Delim(clean[k])) ++k;
    }
    return clean.size();
  }

  // The failure's message: the text of the failure first, then where it happened and, when the
  // file parameters are the likely cause, which one to change.
  std::string Where(const char* text, size_t line_number, size_t column, const std::string& detail,
                    const std::string& hint) const {
    std::string m = std::string(text) + "\r\nLine " + std::to_string(line_number);
    if (column > 0) m += ", column " + std::to_string(column);
    m += ": " + detail + ".";
    if (!hint.empty()) m += "\r\n" + hint;
    return m;
  }

  static std::string Entries(size_t n) {
    return std::to_string(n) + (n == 1 ? " entry" : " entries");
  }

  // Pass 1's and pass 2's message for a line of the wrong shape.
  std::string ShapeMessage(const char* text, std::string_view line, std::string_view clean,
                           size_t line_number, bool first_data_line) const {
    const bool rows = f_.RowHeader();
    const std::string row_dim = Dimension(false);
    const std::string name_hint = "The lines seem to begin with a name: tick \"" + row_dim +
                                  "\" under \"Header presence for ...\".";
    const std::string no_name_hint =
        "The lines seem to hold one entry too few: the header line may have a name above the "
        "row names (remove it), or the lines begin with no name (untick \"" +
        row_dim + "\" under \"Header presence for ...\").";
    const std::string layout_hint =
        "Already the first data line does not fit: check \"Individuals in ...\" (rows or "
        "columns) and \"Header presence for ...\".";
    std::string_view first, second;
    const size_t t = CountTokens(clean, &first, &second);
    if (f_.DelimitedData) {
      const size_t want = rows ? c_ + 1 : c_;
      std::string detail, hint;
      size_t column;
      if (t > want) {
        column = ColumnOf(line, TokenOffset(clean, want));
        detail = Entries(t) + " where " + std::to_string(want) + " are expected";
      } else {
        column = ColumnOf(line, clean.size());
        detail = "the line ends after " + Entries(t) + " where " + std::to_string(want) +
                 " are expected";
      }
      const std::string_view cells = rows ? second : first;
      if (t == (rows ? 2u : 1u) && c_ > 1 && cells.size() == c_)
        hint = "The cells seem to be written together: untick \"Delimited data\".";
      else if (!rows && t == want + 1)
        hint = name_hint;
      else if (rows && t + 1 == want)
        hint = no_name_hint;
      else if (first_data_line)
        hint = layout_hint;
      return Where(text, line_number, column, detail, hint);
    }
    const size_t want_tokens = rows ? 2 : 1;
    if (t != want_tokens) {
      const size_t column = ColumnOf(line, TokenOffset(clean, t > want_tokens ? want_tokens : t));
      const std::string detail = Entries(t) + " where " + std::to_string(want_tokens) +
                                 (rows ? " are expected (the name, then the cells written together)"
                                       : " is expected (the cells written together)");
      std::string hint;
      // Blanks between single characters: the cells are delimited.
      bool singles = t > want_tokens;
      for (size_t k = rows ? 1 : 0; singles && k < t; ++k) {
        const size_t b = TokenOffset(clean, k);
        singles = b + 1 >= clean.size() || Delim(clean[b + 1]);
      }
      if (singles)
        hint = "The cells seem to be separated by blanks: tick \"Delimited data\".";
      else if (!rows && t == 2)
        hint = name_hint;
      else if (first_data_line)
        hint = layout_hint;
      return Where(text, line_number, column, detail, hint);
    }
    const std::string_view cells = rows ? second : first;
    const size_t b = TokenOffset(clean, rows ? 1 : 0);
    const size_t column = ColumnOf(line, cells.size() > c_ ? b + c_ : b + cells.size());
    return Where(text, line_number, column,
                 "the cells run to " + std::to_string(cells.size()) + " characters where " +
                     std::to_string(c_) + " are expected",
                 first_data_line ? layout_hint : std::string());
  }

  // Pass 3's message for a data line whose cells do not number C.
  std::string CellMessage(std::string_view line, std::string_view clean, size_t line_number) const {
    const char* text = "Error interpreting data block(!)";
    size_t start = 0;
    if (f_.RowHeader())
      while (start < clean.size() && !Delim(clean[start])) ++start;
    size_t count = 0;
    for (size_t k = start; k < clean.size(); ++k) {
      const char ch = clean[k];
      if (code_[static_cast<unsigned char>(ch)] != kNoCell) {
        if (count++ == c_) {
          return Where(text, line_number, ColumnOf(line, k),
                       "a cell more than the " + std::to_string(c_) + " expected",
                       f_.DelimitedData ? "An entry seems to hold more than one cell: with "
                                          "\"Delimited data\" ticked every cell stands alone."
                                        : "");
        }
        continue;
      }
      if (Delim(ch)) continue;
      std::string hint;
      // A word at the start of a line where no name is expected.
      if (!f_.RowHeader() && TokenOffset(clean, 1) > k && TokenOffset(clean, 1) < clean.size())
        hint = "The lines seem to begin with a name: tick \"" + std::string(Dimension(false)) +
               "\" under \"Header presence for ...\", or choose \"" +
               (f_.IndivInColumns ? "rows" : "columns") + "\" under \"Individuals in ...\".";
      return Where(
          text, line_number, ColumnOf(line, k),
          "\"" + std::string(1, ch) + "\" is not the presence, absence or ambiguity symbol", hint);
    }
    return Where(text, line_number, ColumnOf(line, clean.size()),
                 "the line ends after " + std::to_string(count) + " cells where " +
                     std::to_string(c_) + " are expected",
                 "");
  }

  // The names of the columns (true) or rows (false) in the words of this orientation.
  const char* Dimension(bool columns) const {
    return columns == f_.IndivInColumns ? "individuals" : "loci";
  }
  // The most columns (true) or rows (false): individuals stay within 16 bits, loci do not.
  size_t Limit(bool columns) const { return columns == f_.IndivInColumns ? kMaxCount : kMaxLoci; }
  ReadResult TooMany(bool columns) {
    return Fail("The data block holds more than " + std::to_string(Limit(columns)) + " " +
                Dimension(columns) + ".");
  }

  ReadResult Fail(const std::string& message) {
    r_.Error(message);
    return ReadResult::FailedUnchanged;
  }

  const FileFormat& f_;
  Reporter& r_;
  size_t block_size_;
  std::array<uint8_t, 256> code_;
  std::string scratch_;
  size_t c_ = 0;
};

ReadResult DataReader::Read(const std::string& path, DataSet& d) {
  // Every failure leaves the data set as it was: the new one is built aside and installed only
  // when the whole block has been read.
  const bool col_header = f_.ColumnHeader();
  const bool row_header = f_.RowHeader();

  LineReader in(block_size_);
  if (!in.Open(path)) return Fail("Input file error");

  // Pass 1: the first line with content fixes the number of columns.
  std::string_view line, clean;
  bool found = false;
  size_t number = 0;  // of the line read last, from 1
  while (in.Next(line)) {
    ++number;
    clean = Clean(line);
    if (!clean.empty()) {
      found = true;
      break;
    }
  }
  if (in.failed()) return Fail("Input file error");
  if (!found) return Fail("The input file holds no data.");
  const size_t first_number = number;

  LabelList col_names;
  std::string_view first, second;
  const size_t tokens = CountTokens(clean, &first, &second);
  if (col_header || f_.DelimitedData) {
    c_ = tokens - (!col_header && row_header ? 1 : 0);
  } else if (row_header) {
    c_ = second.size();
    if (tokens != 2)
      return Fail(ShapeMessage("Cannot interpret data block(3)", line, clean, number, true));
  } else {
    c_ = first.size();
    if (tokens != 1)
      return Fail(ShapeMessage("Cannot interpret data block(4)", line, clean, number, true));
  }
  if (c_ > Limit(true)) return TooMany(true);
  if (c_ == 0) return Fail("The data block holds no " + std::string(Dimension(true)) + ".");
  if (col_header) {
    col_names.reserve(c_);
    const std::string_view s = clean;
    size_t k = 0;
    while (k < s.size()) {
      while (k < s.size() && Delim(s[k])) ++k;
      const size_t b = k;
      while (k < s.size() && !Delim(s[k])) ++k;
      if (k > b) AddLabel(col_names, std::string(s.substr(b, k - b)));
    }
  }

  // Pass 2: count the data rows, checking every line's shape.
  size_t rows = 0;
  bool have = !col_header;  // the line of pass 1 is the first data line
  for (;;) {
    if (!have) {
      if (!in.Next(line)) break;
      ++number;
      clean = Clean(line);
    }
    have = false;
    if (clean.empty()) continue;
    if (IsEnd(clean)) break;
    const char* error = RowError(clean);
    if (*error) return Fail(ShapeMessage(error, line, clean, number, rows == 0 && col_header));
    if (++rows > Limit(false)) return TooMany(false);
  }
  if (in.failed()) return Fail("Input file error");
  if (rows == 0) return Fail("The data block holds no " + std::string(Dimension(false)) + ".");

  const size_t cols = c_;
  if (cols * rows > kMaxCells) return Fail("Not enough memory");

  try {
    std::vector<uint8_t> matrix(cols * rows);
    LabelList row_names;
    if (row_header) row_names.reserve(rows);

    // Pass 3: the cells.
    if (!in.Rewind()) return Fail("Input file error");
    number = 0;
    size_t r = 0;
    std::string_view name;
    while (in.Next(line)) {
      ++number;
      clean = Clean(line);
      if (clean.empty() || (col_header && number <= first_number)) continue;
      if (IsEnd(clean)) break;
      // A file that grew between the passes must not write past the matrix.
      if (r == rows) {
        return Fail("Error interpreting data block(!)\r\nLine " + std::to_string(number) +
                    ": the file changed while it was read.");
      }
      if (!ReadRow(clean, matrix.data() + r * cols, name))
        return Fail(CellMessage(line, clean, number));
      if (row_header) AddLabel(row_names, std::string(name));
      ++r;
    }
    if (in.failed()) return Fail("Input file error");
    if (r != rows) {
      return Fail("Error interpreting data block(!)\r\nLine " + std::to_string(number) +
                  ": the file changed while it was read.");
    }
    in.Close();

    // Completion: into the program's layout, locus by locus, built beside the data set.
    DataSet fresh;
    if (!f_.IndivInColumns) {
      matrix = TransposeBlock(matrix, rows, cols);
      fresh.IndivCount = static_cast<uint16_t>(rows);
      fresh.LocusCount = static_cast<uint32_t>(cols);
      if (f_.IndivHeader) fresh.IndivLabels = std::move(row_names);
      if (f_.LocusHeader) fresh.LocusLabels = std::move(col_names);
    } else {
      fresh.IndivCount = static_cast<uint16_t>(cols);
      fresh.LocusCount = static_cast<uint32_t>(rows);
      if (f_.IndivHeader) fresh.IndivLabels = std::move(col_names);
      if (f_.LocusHeader) fresh.LocusLabels = std::move(row_names);
    }
    fresh.DataMatrix = std::move(matrix);
    fresh.MatrixSize = static_cast<int64_t>(cols * rows);
    if (!f_.LocusHeader) fresh.MakeDefaultLocusLabels();
    if (!f_.IndivHeader) fresh.MakeDefaultIndivLabels();
    fresh.DataLoaded = true;
    fresh.TakeOriginalCopy();
    // Only now the previous data set goes.
    d.ReleaseDataSet();
    d.ReleaseOriginalCopy();
    d.DataMatrix = std::move(fresh.DataMatrix);
    d.MatrixSize = fresh.MatrixSize;
    d.IndivCount = fresh.IndivCount;
    d.LocusCount = fresh.LocusCount;
    d.IndivLabels = std::move(fresh.IndivLabels);
    d.LocusLabels = std::move(fresh.LocusLabels);
    d.OrigMatrix = std::move(fresh.OrigMatrix);
    d.OrigIndivCount = fresh.OrigIndivCount;
    d.OrigLocusCount = fresh.OrigLocusCount;
    d.OrigIndivLabels = std::move(fresh.OrigIndivLabels);
    d.OrigLocusLabels = std::move(fresh.OrigLocusLabels);
    d.DataLoaded = true;
  } catch (const std::bad_alloc&) {
    return Fail("Not enough memory");
  }
  return ReadResult::Success;
}

}  // namespace

ReadResult ReadDataFile(const std::string& path, const FileFormat& format, DataSet& data,
                        Reporter& reporter, size_t block_size) {
  DataReader reader(format, reporter, block_size);
  return reader.Read(path, data);
}

}  // namespace velk
