/*
 * Shared tools of the importers: a line reader over a growing block buffer, a field splitter that
 * handles quotes, a map from field text to band codes, unique 20-character labels, size limits,
 * populations, and the transpose from individual rows to the locus-major layout. Each failure goes
 * through Fail, which throws ImportError carrying the file, line, column and value found;
 * ImportFile turns that into its problem. FirstLines swallows the error and returns what it read
 * so far.
 */
#include "core/import/import_common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace velk::import_detail {

void Fail(const std::string& file, uint64_t line, uint64_t column, std::string_view value,
          const std::string& what) {
  ImportProblem p;
  p.file = file;
  p.line = line;
  p.column = column;
  // The stored value is cut to 200 characters.
  p.value = std::string(value.substr(0, 200));
  p.message = file;
  if (line != 0) p.message += ", line " + std::to_string(line);
  if (column != 0) p.message += ", column " + std::to_string(column);
  p.message += ": " + what;
  throw ImportError(std::move(p));
}

std::string Quoted(std::string_view value) {
  std::string out = "\"";
  // At most 40 characters are shown, and "..." marks a cut. Control bytes appear as \xNN, so a tab
  // becomes "\x09"; bytes from 0x80 up pass unchanged.
  const size_t shown = value.size() > 40 ? 40 : value.size();
  for (size_t k = 0; k < shown; ++k) {
    const unsigned char c = static_cast<unsigned char>(value[k]);
    if (c < 0x20 || c == 0x7F) {
      static const char* hex = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (shown < value.size()) out += "...";
  return out + "\"";
}

std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t k = 0; k < digits.size(); ++k) {
    // A comma goes before digit k when the digits left from k are a multiple of three. For
    // example, 1234567 gives "1,234,567".
    if (k != 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

// ---- BlockLineReader

BlockLineReader::BlockLineReader(const std::string& path, size_t block_size, size_t max_line)
    : path_(path), block_size_(block_size < 4 ? 4 : block_size), max_line_(max_line) {
  // Not blocking on open: a FIFO without a writer would wait for one.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Fail throws, so construction ends here with fd_ negative.
  if (fd_ < 0) Fail(path, 0, 0, "", std::string("cannot open the file: ") + std::strerror(errno));
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    Fail(path, 0, 0, "", "not a regular file (devices, pipes and folders are not read)");
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  // Blocking reads come back once the file is known to be regular.
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  file_size_ = static_cast<uint64_t>(st.st_size);
  // A small file needs no whole block (the buffer still grows if the file does).
  if (file_size_ + 1 < block_size_) block_size_ = std::max<size_t>(4, file_size_ + 1);
  buf_.resize(block_size_);
  // At least three bytes are read when the file has them, so that the byte-order-mark check sees
  // enough.
  while (end_ < 3 && Fill()) {
  }
  // A UTF-8 byte-order mark is skipped by starting at byte 3; the line numbers stay unchanged.
  if (end_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
}

BlockLineReader::~BlockLineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool BlockLineReader::Fill() {
  if (eof_) return false;
  // Unread bytes are moved to the front when the buffer is full or fully read. consumed_ adds up
  // the bytes dropped before the buffer.
  if (pos_ > 0 && (end_ == buf_.size() || pos_ == end_)) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    consumed_ += pos_;
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buf_.size()) {
    // False with eof_ still unset tells Next that the line does not fit.
    if (end_ > max_line_) return false;  // the caller reports the long line
    size_t grown = buf_.size() * 2;
    // Growth doubles the buffer but stops at max_line_ + block_size_.
    if (grown > max_line_ + block_size_) grown = max_line_ + block_size_;
    buf_.resize(grown);
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
    if (got < 0) {
      // A read cut short by a signal is retried.
      if (errno == EINTR) continue;
      Fail(path_, line_number_ + 1, 0, "", std::string("read error: ") + std::strerror(errno));
    }
    if (got == 0) {
      // Once the end has been reached, every later call returns false without reading.
      eof_ = true;
      return false;
    }
    end_ += static_cast<size_t>(got);
    return true;
  }
}

bool BlockLineReader::Next(std::string_view& line) {
  size_t scanned = 0;  // bytes after pos_ known to hold no line end
  for (;;) {
    // The previous line ended with a CR at the end of the data, so the LF of a CR LF pair may be
    // the first new byte; it is skipped here.
    if (after_cr_ && pos_ < end_) {
      after_cr_ = false;
      if (buf_[pos_] == '\n') ++pos_;
      continue;
    }
    const char* base = buf_.data() + pos_;
    const size_t avail = end_ - pos_;
    const char* from = base + scanned;
    const size_t left = avail - scanned;
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', left));
    const size_t cr_span = lf != nullptr ? static_cast<size_t>(lf - from) : left;
    // CR is searched only up to the first LF, so the earliest end wins. CR, LF and CR LF each end
    // one line, so "a\r\nb" yields "a" and then "b".
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', cr_span));
    const char* stop = cr != nullptr ? cr : lf;
    if (stop != nullptr) {
      const size_t len = static_cast<size_t>(stop - base);
      if (len > max_line_) break;
      line = std::string_view(base, len);
      pos_ += len + 1;
      if (*stop == '\r') {
        if (pos_ < end_) {
          if (buf_[pos_] == '\n') ++pos_;
        } else {
          after_cr_ = true;
        }
      }
      ++line_number_;
      return true;
    }
    // scanned is counted from pos_, so it stays valid after Fill moves the bytes. The next search
    // resumes where this one stopped.
    scanned = avail;
    if (avail > max_line_) break;
    const size_t before = pos_;
    if (!Fill()) {
      if (!eof_) break;  // the buffer is full: the line is too long
      // A last line without a line end is still returned; nothing left means the end.
      if (pos_ == end_) return false;
      line = std::string_view(buf_.data() + pos_, end_ - pos_);
      pos_ = end_;
      ++line_number_;
      return true;
    }
    (void)before;
  }
  // The limit is shown in MiB, so 16 << 20 bytes shows as 16.
  Fail(path_, line_number_ + 1, 0, "",
       "a line longer than " + Thousands(max_line_ >> 20) + " MiB; is this a text file?");
}

// ---- FieldSplitter

bool FieldSplitter::Split(std::string_view line, char delimiter,
                          std::vector<std::string_view>& fields) {
  fields.clear();
  // Fields point into line or into unquoted_, which the next call clears. The fields are therefore
  // valid only until the next Split and while line lives.
  unquoted_.clear();
  bad_column = open_column = 0;
  const bool blanks = delimiter == ' ';
  // A tab counts as a blank unless it is itself the delimiter.
  auto is_blank = [&](char c) { return c == ' ' || (c == '\t' && delimiter != '\t'); };
  size_t i = 0;
  const size_t n = line.size();
  // In blanks mode leading blanks are skipped, and a blank line gives no fields at all.
  if (blanks) {
    while (i < n && is_blank(line[i])) ++i;
    if (i == n) return true;
  }
  for (;;) {
    // One field starts at i.
    if (!blanks)
      while (i < n && is_blank(line[i])) ++i;
    // Inside quotes a doubled quote stands for one, so "a""b" gives a"b.
    if (i < n && line[i] == '"') {
      std::string text;
      size_t k = i + 1;
      bool closed = false;
      while (k < n) {
        if (line[k] == '"') {
          if (k + 1 < n && line[k + 1] == '"') {
            text += '"';
            k += 2;
            continue;
          }
          closed = true;
          ++k;
          break;
        }
        text += line[k++];
      }
      if (!closed) {
        // An unclosed quote reports its 1-based field in open_column.
        open_column = fields.size() + 1;
        return false;
      }
      if (!blanks)
        while (k < n && is_blank(line[k])) ++k;
      // After the closing quote only blanks may come before the delimiter; anything else sets
      // bad_column.
      if (k < n && !(blanks ? is_blank(line[k]) : line[k] == delimiter)) {
        bad_column = fields.size() + 1;
        return false;
      }
      unquoted_.push_back(std::move(text));
      fields.emplace_back(unquoted_.back());
      i = k;
    } else {
      size_t k = i;
      if (blanks) {
        while (k < n && !is_blank(line[k])) ++k;
      } else {
        while (k < n && line[k] != delimiter) ++k;
      }
      size_t e = k;
      while (e > i && is_blank(line[e - 1])) --e;
      fields.push_back(line.substr(i, e - i));
      i = k;
    }
    if (blanks) {
      while (i < n && is_blank(line[i])) ++i;
      if (i == n) return true;
    } else {
      if (i == n) return true;
      ++i;  // the delimiter
      // A delimiter at the end of the line adds a final empty field, so "a,b," gives "a", "b" and
      // "".
      if (i == n) {
        fields.emplace_back();
        return true;
      }
    }
  }
}

// ---- CodeTable

CodeTable::CodeTable(const std::string& presence, const std::string& absence,
                     const std::vector<std::string>& missing)
    : presence_(presence), absence_(absence), missing_(missing) {
  // 255 marks text that is no code.
  single_.fill(255);
  // Later entries win: missing, then absence, then presence, as chosen codes outrank defaults.
  for (const auto& m : missing_) {
    if (m.size() == 1) single_[static_cast<unsigned char>(m[0])] = 9;
    // An empty missing code is remembered apart, since it has no table slot.
    if (m.empty()) empty_missing_ = true;
  }
  if (absence_.size() == 1) single_[static_cast<unsigned char>(absence_[0])] = 0;
  if (presence_.size() == 1) single_[static_cast<unsigned char>(presence_[0])] = 1;
}

uint8_t CodeTable::Code(std::string_view field) const {
  if (field.size() == 1) return single_[static_cast<unsigned char>(field[0])];
  // For an empty field, an empty presence wins, then an empty absence, then an empty missing code.
  if (field.empty()) {
    if (presence_.empty()) return 1;
    if (absence_.empty()) return 0;
    return empty_missing_ ? 9 : 255;
  }
  // Longer codes are compared as whole text. With the default missing list, "9" maps through the
  // table and "-9" through the loop below.
  if (field == presence_) return 1;
  if (field == absence_) return 0;
  for (const auto& m : missing_)
    if (field == m) return 9;
  return 255;
}

std::string CodeTable::Expected() const {
  std::string s = "neither presence (" + Quoted(presence_) + "), absence (" + Quoted(absence_) +
                  ") nor missing (";
  for (size_t k = 0; k < missing_.size(); ++k) s += (k ? ", " : "") + Quoted(missing_[k]);
  return s + ")";
}

// The list holds "", so empty cells count as missing unless the caller gives a list.
std::vector<std::string> DefaultMissing() { return {"", "-", "?", "NA", "9", "-9"}; }

// ---- names, limits, populations

LabelList FinishNames(const std::vector<NameAt>& names, bool unique, const std::string& what,
                      const std::string& file, std::vector<std::string>& notes) {
  LabelList labels;
  labels.reserve(names.size());
  std::unordered_map<std::string, size_t> seen;
  seen.reserve(names.size() * 2);
  std::vector<size_t> renamed;
  for (size_t k = 0; k < names.size(); ++k) {
    // Names are cut to 20 characters before they are compared, so names that differ only after
    // that collide.
    std::string label = Str20(names[k].text);
    // seen maps each label to the index of the first name that took it.
    auto [it, fresh] = seen.emplace(label, k);
    if (!fresh) {
      if (!unique) {
        const NameAt& a = names[it->second];
        const NameAt& b = names[k];
        std::string where_a = a.line ? " (line " + std::to_string(a.line) + ")" : "";
        std::string where_b = b.line ? " (line " + std::to_string(b.line) + ")" : "";
        Fail(file, b.line, b.column, b.text,
             "two " + what + " names would be equal: " + Quoted(a.text) + where_a + " and " +
                 Quoted(b.text) + where_b +
                 (a.text == b.text ? "" : " (names are cut to 20 characters)") +
                 "; choose unique names to add a suffix");
      }
      // Suffixes start at "_2", and the label is cut so that label and suffix fit kLabelMax. Two
      // "Pop" names give "Pop" and "Pop_2"; a later real "Pop_2" then becomes "Pop_2_2", because
      // candidates are entered into seen too.
      for (size_t n = 2;; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        std::string candidate = label.substr(0, kLabelMax - suffix.size()) + suffix;
        if (seen.emplace(candidate, k).second) {
          label = candidate;
          break;
        }
      }
      renamed.push_back(k);
    }
    labels.push_back(std::move(label));
  }
  if (!renamed.empty()) {
    // One note gives the number of names made unique and the first of them.
    std::string note = "Import: " + Thousands(renamed.size()) + " " + what +
                       (renamed.size() == 1 ? " name" : " names") +
                       " made unique by a suffix (first: " + Quoted(labels[renamed[0]]) + ")";
    notes.push_back(note);
  }
  return labels;
}

void CheckLimits(uint64_t indivs, uint64_t loci, const std::string& file, uint64_t line) {
  if (indivs > kMaxIndividuals)
    Fail(file, line, 0, "",
         Thousands(indivs) + " individuals; at most " + Thousands(kMaxIndividuals) + " are read");
  if (loci > kMaxLoci)
    Fail(file, line, 0, "",
         Thousands(loci) + " loci; at most " + Thousands(kMaxLoci) + " are read");
  // The product is reached only after both counts passed their limits, since Fail throws.
  if (indivs * loci > kMaxCells)
    Fail(file, line, 0, "",
         Thousands(indivs * loci) + " cells; at most " + Thousands(kMaxCells) + " are read");
}

std::vector<std::pair<std::string, std::vector<std::string>>> MakePopulations(
    const std::vector<std::string>& pop_of, const LabelList& labels) {
  std::vector<std::pair<std::string, std::vector<std::string>>> pops;
  std::unordered_map<std::string, size_t> index;
  // Entries beyond either list are ignored, and an empty population name puts the individual in
  // none.
  for (size_t i = 0; i < pop_of.size() && i < labels.size(); ++i) {
    if (pop_of[i].empty()) continue;
    auto [it, fresh] = index.emplace(pop_of[i], pops.size());
    if (fresh) pops.push_back({pop_of[i], {}});
    pops[it->second].second.push_back(labels[i]);
  }
  return pops;
}

ImportedData FromIndividualRows(const std::vector<uint8_t>& block,
                                const std::vector<NameAt>& indiv_names,
                                const std::vector<NameAt>& locus_names,
                                const std::vector<std::string>& pop_of, bool unique,
                                const std::string& what, const std::string& file) {
  ImportedData d;
  d.indiv_count = static_cast<uint32_t>(indiv_names.size());
  d.locus_count = static_cast<uint32_t>(locus_names.size());
  // Individual names are checked before locus names, so a duplicate individual is reported first.
  d.indiv_labels = FinishNames(indiv_names, unique, what, file, d.notes);
  d.locus_labels = FinishNames(locus_names, unique, "locus", file, d.notes);
  d.cells = Transpose(block, d.indiv_count, d.locus_count);
  d.populations = MakePopulations(pop_of, d.indiv_labels);
  return d;
}

void NextContentLine(BlockLineReader& in, std::string_view& line, const std::string& file,
                     const char* what) {
  for (;;) {
    // Blank lines are skipped. The end of the file fails with the number of the last line read.
    if (!in.Next(line))
      Fail(file, in.line_number(), 0, "", std::string("the file ends before ") + what);
    if (!TrimBlanks(line).empty()) return;
  }
}

std::vector<uint8_t> Transpose(const std::vector<uint8_t>& block, size_t r, size_t c) {
  std::vector<uint8_t> out(r * c);
  // Working in 64 × 64 tiles keeps both reads and writes within small blocks of memory. For
  // example, r = 2 and c = 3 turn [a b c; d e f] into [a d b e c f].
  constexpr size_t kTile = 64;
  for (size_t r0 = 0; r0 < r; r0 += kTile)
    for (size_t c0 = 0; c0 < c; c0 += kTile)
      for (size_t i = r0; i < r && i < r0 + kTile; ++i)
        for (size_t j = c0; j < c && j < c0 + kTile; ++j) out[j * r + i] = block[i * c + j];
  return out;
}

bool ParseDouble(std::string_view field, double& value) {
  field = TrimBlanks(field);
  // A leading '+' is removed first, since from_chars does not accept one. The whole field must
  // parse, so "1.5x" fails.
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  const char* end = field.data() + field.size();
  auto [p, ec] = std::from_chars(field.data(), end, value);
  return !field.empty() && ec == std::errc() && p == end;
}

bool ParseInt(std::string_view field, long long& value) {
  field = TrimBlanks(field);
  // The same rules as ParseDouble apply: blanks trimmed, '+' allowed, and every character used.
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  const char* end = field.data() + field.size();
  auto [p, ec] = std::from_chars(field.data(), end, value);
  return !field.empty() && ec == std::errc() && p == end;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Only ASCII letters are folded; other bytes must match exactly.
  for (size_t k = 0; k < a.size(); ++k) {
    char x = a[k], y = b[k];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

ResolvedImportOptions CommonOptions(const ImportOptions& o) {
  ResolvedImportOptions r;
  if (o.presence) r.presence = *o.presence;
  if (o.absence) r.absence = *o.absence;
  // The default list is used only when missing is unset; an explicit empty list stays empty.
  r.missing = o.missing ? *o.missing : DefaultMissing();
  if (o.population) r.population = *o.population;
  r.unique_names = o.unique_names;
  if (o.min_call_rate) r.min_call_rate = *o.min_call_rate;
  if (o.min_reproducibility) r.min_reproducibility = *o.min_reproducibility;
  if (o.lines) r.lines = *o.lines;
  if (o.delimiter) r.delimiter = *o.delimiter;
  if (o.individuals_in_rows) r.individuals_in_rows = *o.individuals_in_rows;
  if (o.header) r.header = *o.header;
  if (o.names) r.names = *o.names;
  return r;
}

std::vector<std::string> FirstLines(const std::string& path, size_t max_lines) {
  std::vector<std::string> lines;
  try {
    // 64 KiB blocks and a 16 MiB line limit are used. Any ImportError ends reading, and the lines
    // read so far, possibly none, are returned.
    BlockLineReader in(path, size_t{1} << 16, size_t{16} << 20);
    std::string_view line;
    while (lines.size() < max_lines && in.Next(line)) lines.emplace_back(line);
  } catch (const ImportError&) {
  }
  return lines;
}

}  // namespace velk::import_detail
