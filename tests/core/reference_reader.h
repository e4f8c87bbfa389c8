// A plain reader of data files, written straight from the description of the three passes with
// whole lines in strings and tokens in vectors: slow, obviously right, and the yardstick the
// block reader is compared with (tests) and measured beside (bench/bench_load.cpp).
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/dataset.h"
#include "core/reader.h"
#include "util/reporter.h"

namespace velk::reference {

// NUL, space, tab, CR and LF are the delimiters shared by StripDelims and Tokens; pass 3 finds the
// end of a row label with the same five characters.
inline bool IsDelim(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The line with its remarks removed: an open symbol starts one, the next close symbol on the
// line ends it, an unclosed one takes the rest of the line.
inline std::string RemoveRemarks(const std::string& line, char open, char close) {
  // Remarks do not nest: a second open symbol inside a remark is dropped like any other character,
  // and so is the close symbol. With '[' and ']', "ab[x]c[y" gives "abc".
  std::string out;
  bool in_remark = false;
  for (char c : line) {
    if (!in_remark && c == open) {
      in_remark = true;
    } else if (in_remark) {
      if (c == close) in_remark = false;
    } else {
      out += c;
    }
  }
  return out;
}

// Trims delimiters from both ends only; a line of nothing but delimiters becomes empty, and the
// passes treat it as blank.
inline std::string StripDelims(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsDelim(s[b])) ++b;
  while (e > b && IsDelim(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A run of delimiters counts as one break and never yields an empty token, so " a\t\tbc " gives
// {"a", "bc"}.
inline std::vector<std::string> Tokens(const std::string& s) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : s) {
    if (IsDelim(c)) {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

// Reads the whole file, then checks the block twice (shapes, then cells) before d is touched. Each
// failure reports through r and returns before the completion step, which is the only part that
// writes to d.
inline ReadResult ReadDataFile(const std::string& path, const FileFormat& f, DataSet& d,
                               Reporter& r) {
  const ReadResult kKept = ReadResult::FailedUnchanged;
  auto fail = [&](const std::string& message, ReadResult result) {
    r.Error(message);
    return result;
  };
  // Binary mode keeps CR bytes, so the splitter below can tell CR LF and lone CR line ends apart.
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("Input file error", kKept);
  // Every line, remarks removed and delimiters stripped; lines end at LF, CR LF or a lone CR.
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("Input file error", kKept);
  std::vector<std::string> lines;
  std::string s;
  // Example: "a\r\nb\rc\n" gives the lines "a", "b" and "c". The CR LF check consumes the LF so
  // that it does not end a second, empty line.
  for (size_t k = 0; k < all.size(); ++k) {
    if (all[k] != '\r' && all[k] != '\n') {
      s += all[k];
      continue;
    }
    if (all[k] == '\r' && k + 1 < all.size() && all[k + 1] == '\n') ++k;
    lines.push_back(StripDelims(RemoveRemarks(s, f.OpenRemarkSymbol, f.CloseRemarkSymbol)));
    s.clear();
  }
  // A last line with no line end is still kept, and a file that ends in a line end adds no empty
  // line.
  if (!s.empty())
    lines.push_back(StripDelims(RemoveRemarks(s, f.OpenRemarkSymbol, f.CloseRemarkSymbol)));

  // Columns are individuals when IndivInColumns is set and loci otherwise. col_setting says
  // whether the first non-blank line is a header of column labels; row_setting says whether each
  // data row starts with a label.
  const bool col_setting = f.IndivInColumns ? f.IndivHeader : f.LocusHeader;
  const bool row_setting = f.IndivInColumns ? f.LocusHeader : f.IndivHeader;
  const std::string col_word = f.IndivInColumns ? "individuals" : "loci";
  const std::string row_word = f.IndivInColumns ? "loci" : "individuals";
  // A line holding the end-of-data symbol anywhere stops passes 2 and 3, and nothing on it is
  // read.
  auto holds_end = [&](const std::string& s) {
    return s.find(f.EndOfDataSymbol) != std::string::npos;
  };

  // Pass 1.
  size_t k = 0;
  while (k < lines.size() && lines[k].empty()) ++k;
  if (k == lines.size()) return fail("The input file holds no data.", kKept);
  const std::vector<std::string> first = Tokens(lines[k]);
  // C comes from the first line: the header's token count, the delimited tokens less the row
  // label, or the length of the single data token. Example: undelimited with row labels, "x1 01?1"
  // has two tokens and gives C = 4.
  size_t C = 0;
  if (col_setting) {
    C = first.size();
  } else if (f.DelimitedData) {
    C = row_setting ? first.size() - 1 : first.size();
  } else if (row_setting) {
    if (first.size() != 2) return fail("Cannot interpret data block(3)", kKept);
    C = first[1].size();
  } else {
    if (first.size() != 1) return fail("Cannot interpret data block(4)", kKept);
    C = first[0].size();
  }
  // The individual limit keeps the count within the uint16_t it is stored in at completion.
  const size_t col_limit = f.IndivInColumns ? 65535 : 16777216;
  const size_t row_limit = f.IndivInColumns ? 16777216 : 65535;
  if (C > col_limit)
    return fail(
        "The data block holds more than " + std::to_string(col_limit) + " " + col_word + ".",
        kKept);
  if (C == 0) return fail("The data block holds no " + col_word + ".", kKept);
  LabelList col_names;
  if (col_setting)
    for (const auto& t : first) col_names.push_back(Str20(t));
  // Data starts on the line after a header, or on the first non-blank line when there is no
  // header.
  const size_t first_data = col_setting ? k + 1 : k;

  // Pass 2.
  size_t R = 0;
  // Pass 2 only checks shapes and counts rows. Each non-blank line before the end marker must fit
  // C, and blank lines in between are skipped.
  for (size_t j = first_data; j < lines.size(); ++j) {
    const std::string& s = lines[j];
    if (s.empty()) continue;
    if (holds_end(s)) break;
    const std::vector<std::string> t = Tokens(s);
    if (f.DelimitedData) {
      if (t.size() != (row_setting ? C + 1 : C))
        return fail(
            row_setting ? "Cannot interpret data block(1a)" : "Cannot interpret data block(2a)",
            kKept);
    } else if (row_setting) {
      if (t.size() != 2 || t[1].size() != C) return fail("Cannot interpret data block(1)", kKept);
    } else {
      if (t.size() != 1 || t[0].size() != C) return fail("Cannot interpret data block(2)", kKept);
    }
    ++R;
    // Checked row by row, so the reader stops at the first row past the limit.
    if (R > row_limit)
      return fail(
          "The data block holds more than " + std::to_string(row_limit) + " " + row_word + ".",
          kKept);
  }
  if (R == 0) return fail("The data block holds no " + row_word + ".", kKept);

  // Between the passes: a failure from here on still keeps the previous data set.
  if (C * R > 2147483647u) return fail("Not enough memory", kKept);
  std::vector<uint8_t> rows_matrix(C * R);
  LabelList row_names;

  // Pass 3.
  size_t r_index = 0;
  // Pass 3 walks the same lines with the same skip and end rules as pass 2, so it meets exactly R
  // rows.
  for (size_t j = first_data; j < lines.size(); ++j) {
    const std::string& s = lines[j];
    if (s.empty()) continue;
    if (holds_end(s)) break;
    std::string rest = s;
    if (row_setting) {
      // The explicit length 5 keeps the NUL in the set, since the C-string constructor would stop
      // at it. The label is everything before the first delimiter.
      const size_t gap = s.find_first_of(std::string("\0 \t\r\n", 5));
      row_names.push_back(Str20(s.substr(0, gap)));
      rest = gap == std::string::npos ? std::string() : s.substr(gap);
    }
    std::vector<uint8_t> cells;
    // Symbols are tried in the order absence (0), ambiguity (9), presence (1). Any other
    // character, delimiters included, is skipped, which lets one loop serve delimited and
    // undelimited rows.
    for (char c : rest) {
      if (c == f.AbsenceSymbol)
        cells.push_back(0);
      else if (c == f.AmbiguitySymbol)
        cells.push_back(9);
      else if (c == f.PresenceSymbol)
        cells.push_back(1);
    }
    // Pass 2 checked only token counts and lengths, so an unknown character shows up here:
    // undelimited "0x1" with C = 3 passes pass 2 but yields two cells.
    if (cells.size() != C) return fail("Error interpreting data block(!)", kKept);
    for (size_t m = 0; m < C; ++m) rows_matrix[r_index * C + m] = cells[m];
    ++r_index;
  }

  // Completion.
  d.ReleaseDataSet();
  d.ReleaseOriginalCopy();
  d.DataLoaded = true;
  // DataMatrix holds one locus after another with its individuals consecutive. Here rows are
  // individuals, so the matrix is transposed: the rows "100" and "011" give {1,0,0,1,0,1}.
  if (!f.IndivInColumns) {
    std::vector<uint8_t> t(C * R);
    for (size_t row = 0; row < R; ++row)
      for (size_t col = 0; col < C; ++col) t[col * R + row] = rows_matrix[row * C + col];
    d.DataMatrix = t;
    d.IndivCount = static_cast<uint16_t>(R);
    d.LocusCount = static_cast<uint32_t>(C);
    d.IndivLabels = row_names;
    d.LocusLabels = col_names;
  } else {
    d.DataMatrix = rows_matrix;
    d.IndivCount = static_cast<uint16_t>(C);
    d.LocusCount = static_cast<uint32_t>(R);
    d.IndivLabels = col_names;
    d.LocusLabels = row_names;
  }
  d.MatrixSize = static_cast<int64_t>(C * R);
  // Without a header the labels are numbered from 1, e.g. Locus1 to Locus3, replacing lists that
  // nothing in the file filled.
  if (!f.LocusHeader) {
    d.LocusLabels.clear();
    for (unsigned l = 1; l <= d.LocusCount; ++l)
      d.LocusLabels.push_back("Locus" + std::to_string(l));
  }
  if (!f.IndivHeader) {
    d.IndivLabels.clear();
    for (unsigned i = 1; i <= d.IndivCount; ++i) d.IndivLabels.push_back("OTU" + std::to_string(i));
  }
  // Runs only once matrix, counts and labels are all set.
  d.TakeOriginalCopy();
  return ReadResult::Success;
}

}  // namespace velk::reference
