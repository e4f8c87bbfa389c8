// What the importers share: a block-wise line reader with a line-length limit, a field splitter
// for delimited text (RFC 4180 quotes, or runs of blanks), the band-code table, the finishing of
// names (cut, made unique or refused) and the problem that stops a read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/import.h"

namespace velk::import_detail {

inline constexpr uint64_t kMaxIndividuals = 65535;
inline constexpr uint64_t kMaxLoci = 16777216;
inline constexpr uint64_t kMaxCells = 2147483647;
inline constexpr size_t kMaxLineBytes = size_t{256} << 20;

// Thrown inside an importer; ImportFile turns it into the ImportProblem it carries.
struct ImportError : std::runtime_error {
  explicit ImportError(ImportProblem p) : std::runtime_error(p.message), problem(std::move(p)) {}
  ImportProblem problem;
};

// The problem at a place of the file: "PATH, line L, column C: WHAT" (the parts of the place
// that are 0 are left out). `value` is the text found there.
[[noreturn]] void Fail(const std::string& file, uint64_t line, uint64_t column,
                       std::string_view value, const std::string& what);

// Quotes a value for a message, with control characters shown as \xNN and long values cut.
std::string Quoted(std::string_view value);

// "1,234,567": counts in the notes.
std::string Thousands(uint64_t n);

// Reads a regular file line by line in blocks. A line ends at LF, CR LF or a lone CR; a UTF-8
// byte-order mark at the start is skipped. A line longer than the limit stops the read with a
// problem instead of growing without end. Views stay valid until the next call of Next.
class BlockLineReader {
 public:
  explicit BlockLineReader(const std::string& path, size_t block_size = size_t{1} << 20,
                           size_t max_line = kMaxLineBytes);
  ~BlockLineReader();
  BlockLineReader(const BlockLineReader&) = delete;
  BlockLineReader& operator=(const BlockLineReader&) = delete;

  bool Next(std::string_view& line);
  uint64_t line_number() const { return line_number_; }  // of the line Next gave last
  uint64_t file_size() const { return file_size_; }
  uint64_t offset() const { return consumed_ + pos_; }  // bytes of the file before the next line
  const std::string& path() const { return path_; }

 private:
  bool Fill();  // more bytes after pos_; false at the end of the file

  std::string path_;
  int fd_ = -1;
  size_t block_size_;
  size_t max_line_;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  bool after_cr_ = false;
  bool at_start_ = true;
  uint64_t line_number_ = 0;
  uint64_t file_size_ = 0;
  uint64_t consumed_ = 0;  // bytes of the file before buf_[0]
};

// Splits one line into fields. With ' ' as the delimiter, runs of blanks (space, tab) separate
// fields and blanks at both ends are ignored; otherwise every delimiter separates two fields and
// blanks around a field are trimmed. A field that starts with '"' is quoted: it runs to the next
// lone '"', and "" inside stands for one '"'. Unquoted views point into the line; unquoted
// texts of quoted fields live in the splitter until the next Split.
class FieldSplitter {
 public:
  // False when a quoted field is still open at the end of the line (the caller may join the
  // next line and split again); `bad_column` is then the field's number. Throws nothing.
  bool Split(std::string_view line, char delimiter, std::vector<std::string_view>& fields);
  // The 1-based number of a field with text after its closing quote (0 when none).
  size_t bad_column = 0;
  size_t open_column = 0;

 private:
  std::deque<std::string> unquoted_;
};

// Maps field texts to band codes 1 / 0 / 9; 255 for a text that is none of them.
class CodeTable {
 public:
  CodeTable(const std::string& presence, const std::string& absence,
            const std::vector<std::string>& missing);
  uint8_t Code(std::string_view field) const;
  // The byte codes of one-character texts, for fast paths (255 where none).
  const std::array<uint8_t, 256>& single() const { return single_; }
  bool empty_is_missing() const { return empty_missing_; }
  // "neither presence ("1"), absence ("0") nor missing ("", "-", ...)"
  std::string Expected() const;

 private:
  std::string presence_, absence_;
  std::vector<std::string> missing_;
  std::array<uint8_t, 256> single_;
  bool empty_missing_ = false;
};

// The codes shared by the formats when none are chosen.
std::vector<std::string> DefaultMissing();

// A name with where it was read (for messages).
struct NameAt {
  std::string text;
  uint64_t line = 0, column = 0;
};

// Cuts names to 20 characters and makes them the labels. Two equal names are refused, naming
// both and where they stand, unless `unique` is set: later ones then get the suffix "_2", "_3"...
// (cut further to stay within 20 characters), and a note says how many.
LabelList FinishNames(const std::vector<NameAt>& names, bool unique, const std::string& what,
                      const std::string& file, std::vector<std::string>& notes);

// Refuses counts beyond the limits of the data set.
void CheckLimits(uint64_t indivs, uint64_t loci, const std::string& file, uint64_t line);

// The groups in order first met, from each individual's population name ("" none), naming the
// members by their final labels.
std::vector<std::pair<std::string, std::vector<std::string>>> MakePopulations(
    const std::vector<std::string>& pop_of, const LabelList& labels);

// The data of a file read individual by individual: `block` holds one row of codes an
// individual; the names are finished (`what` names the individuals in messages) and the cells
// turned locus by locus.
ImportedData FromIndividualRows(const std::vector<uint8_t>& block,
                                const std::vector<NameAt>& indiv_names,
                                const std::vector<NameAt>& locus_names,
                                const std::vector<std::string>& pop_of, bool unique,
                                const std::string& what, const std::string& file);

// Moves `line` to the next line with content; a file that ends first is a problem naming
// what was still to come.
void NextContentLine(BlockLineReader& in, std::string_view& line, const std::string& file,
                     const char* what);

// Transposes a block of r rows of c bytes (row by row) into c rows of r bytes.
std::vector<uint8_t> Transpose(const std::vector<uint8_t>& block, size_t r, size_t c);

// Parses a whole field as a number; false when it is not one.
bool ParseDouble(std::string_view field, double& value);
bool ParseInt(std::string_view field, long long& value);

std::string_view TrimBlanks(std::string_view s);
bool EqualNoCase(std::string_view a, std::string_view b);

// Each format's reader (`block`: the bytes read at a time; tests use tiny ones).
ImportedData ReadTable(const std::string& path, const ResolvedImportOptions& o,
                       size_t block = size_t{1} << 20);
ImportedData ReadReport(const std::string& path, const ResolvedImportOptions& o,
                        size_t block = size_t{1} << 20);
ImportedData ReadGenAlEx(const std::string& path, const ResolvedImportOptions& o);
ImportedData ReadStructure(const std::string& path, const ResolvedImportOptions& o);
ImportedData ReadFstat(const std::string& path, const ResolvedImportOptions& o);

// Each format's choices: what is set stays, the rest is detected from the file's first lines.
ResolvedImportOptions ResolveTable(const std::string& path, const ImportOptions& o);
ResolvedImportOptions ResolveReport(const std::string& path, const ImportOptions& o);
ResolvedImportOptions ResolveGenAlEx(const std::string& path, const ImportOptions& o);
ResolvedImportOptions ResolveStructure(const std::string& path, const ImportOptions& o);
ResolvedImportOptions ResolveFstat(const std::string& path, const ImportOptions& o);

// The choices every format shares, filled from `o` where set and the defaults otherwise.
ResolvedImportOptions CommonOptions(const ImportOptions& o);

// The first `max_lines` lines of the file (for detection); never throws, an unreadable file
// gives none.
std::vector<std::string> FirstLines(const std::string& path, size_t max_lines);

}  // namespace velk::import_detail
