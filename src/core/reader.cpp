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

  // The names of the columns (true) or rows (false) in the words of this orientation.
  const char* Dimension(bool columns) const {
    return columns == f_.IndivInColumns ? "individuals" : "loci";
  }
  // The most columns (true) or rows (false): individuals stay within 16 bits, loci do not.
  size_t Limit(bool columns) const { return columns == f_.IndivInColumns ? kMaxCount : kMaxLoci; }
  ReadResult TooMany(bool columns, ReadResult result) {
    return Fail("The data block holds more than " + std::to_string(Limit(columns)) + " " +
                    Dimension(columns) + ".",
                result);
  }

  ReadResult Fail(const std::string& message, ReadResult result) {
    r_.Error(message);
    return result;
  }

  const FileFormat& f_;
  Reporter& r_;
  size_t block_size_;
  std::array<uint8_t, 256> code_;
  std::string scratch_;
  size_t c_ = 0;
};

ReadResult DataReader::Read(const std::string& path, DataSet& d) {
  const ReadResult kKept = ReadResult::FailedUnchanged;
  const ReadResult kGone = ReadResult::FailedReleased;
  const bool col_header = f_.ColumnHeader();
  const bool row_header = f_.RowHeader();

  LineReader in(block_size_);
  if (!in.Open(path)) return Fail("Input file error", kKept);

  // Pass 1: the first line with content fixes the number of columns.
  std::string_view line, clean;
  bool found = false;
  while (in.Next(line)) {
    clean = Clean(line);
    if (!clean.empty()) {
      found = true;
      break;
    }
  }
  if (in.failed()) return Fail("Input file error", kKept);
  if (!found) return Fail("The input file holds no data.", kKept);

  LabelList col_names;
  std::string_view first, second;
  const size_t tokens = CountTokens(clean, &first, &second);
  if (col_header || f_.DelimitedData) {
    c_ = tokens - (!col_header && row_header ? 1 : 0);
  } else if (row_header) {
    if (tokens != 2) return Fail("Cannot interpret data block(3)", kKept);
    c_ = second.size();
  } else {
    if (tokens != 1) return Fail("Cannot interpret data block(4)", kKept);
    c_ = first.size();
  }
  if (c_ > Limit(true)) return TooMany(true, kKept);
  if (c_ == 0) return Fail("The data block holds no " + std::string(Dimension(true)) + ".", kKept);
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
    if (!have && !in.Next(line)) break;
    if (!have) clean = Clean(line);
    have = false;
    if (clean.empty()) continue;
    if (IsEnd(clean)) break;
    const char* error = RowError(clean);
    if (*error) return Fail(error, kKept);
    if (++rows > Limit(false)) return TooMany(false, kKept);
  }
  if (in.failed()) return Fail("Input file error", kKept);
  if (rows == 0)
    return Fail("The data block holds no " + std::string(Dimension(false)) + ".", kKept);

  // Between the passes: the previous data set goes before the new matrix is made.
  d.ReleaseDataSet();
  d.ReleaseOriginalCopy();
  const size_t cols = c_;
  if (cols * rows > kMaxCells) return Fail("Not enough memory", kGone);

  try {
    std::vector<uint8_t> matrix(cols * rows);
    LabelList row_names;
    if (row_header) row_names.reserve(rows);

    // Pass 3: the cells.
    if (!in.Rewind()) return Fail("Input file error", kGone);
    bool header_skipped = !col_header;
    size_t r = 0;
    std::string_view name;
    while (in.Next(line)) {
      clean = Clean(line);
      if (clean.empty()) continue;
      if (!header_skipped) {
        header_skipped = true;
        continue;
      }
      if (IsEnd(clean)) break;
      // A file that grew between the passes must not write past the matrix.
      if (r == rows || !ReadRow(clean, matrix.data() + r * cols, name))
        return Fail("Error interpreting data block(!)", kGone);
      if (row_header) AddLabel(row_names, std::string(name));
      ++r;
    }
    if (in.failed()) return Fail("Input file error", kGone);
    if (r != rows) return Fail("Error interpreting data block(!)", kGone);
    in.Close();

    // Completion: into the program's layout, locus by locus.
    if (!f_.IndivInColumns) {
      matrix = TransposeBlock(matrix, rows, cols);
      d.IndivCount = static_cast<uint16_t>(rows);
      d.LocusCount = static_cast<uint32_t>(cols);
      if (f_.IndivHeader) d.IndivLabels = std::move(row_names);
      if (f_.LocusHeader) d.LocusLabels = std::move(col_names);
    } else {
      d.IndivCount = static_cast<uint16_t>(cols);
      d.LocusCount = static_cast<uint32_t>(rows);
      if (f_.IndivHeader) d.IndivLabels = std::move(col_names);
      if (f_.LocusHeader) d.LocusLabels = std::move(row_names);
    }
    d.DataMatrix = std::move(matrix);
    d.MatrixSize = static_cast<int64_t>(cols * rows);
    if (!f_.LocusHeader) d.MakeDefaultLocusLabels();
    if (!f_.IndivHeader) d.MakeDefaultIndivLabels();
    d.DataLoaded = true;
    d.TakeOriginalCopy();
  } catch (const std::bad_alloc&) {
    d.ReleaseDataSet();
    d.ReleaseOriginalCopy();
    return Fail("Not enough memory", kGone);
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
