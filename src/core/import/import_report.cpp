// Presence/absence marker reports as genotyping services deliver them: leading "*" rows of
// sample metadata, a header row, then one row per marker whose cells are the samples' scores.
// Markers are rows and the data set is stored locus by locus, so each marker row is parsed
// straight into its own run of indiv_count bytes.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/import/import_common.h"

namespace velk::import_detail {
namespace {

// Columns of marker metadata the reports carry; any of them ends before the samples.
const char* const kMetadataNames[] = {"CloneID",
                                      "AlleleID",
                                      "AlleleSequence",
                                      "TrimmedSequence",
                                      "CallRate",
                                      "OneRatio",
                                      "PIC",
                                      "AvgReadDepth",
                                      "Reproducibility",
                                      "RepAvg",
                                      "StDevReadDepth",
                                      "Qpmr",
                                      "AvgCountRef",
                                      "AvgCountSnp",
                                      "OneRatioRef",
                                      "OneRatioSnp",
                                      "PICRef",
                                      "PICSnp",
                                      "FreqHomRef",
                                      "FreqHomSnp",
                                      "FreqHets",
                                      "SnpPosition",
                                      "Chrom",
                                      "ChromPos",
                                      "AlnCnt",
                                      "AlnEvalue",
                                      "MarkerName",
                                      "SNP"};

// Case-insensitive linear search, so "callrate" also matches "CallRate".
bool IsMetadataName(std::string_view s) {
  for (const char* m : kMetadataNames)
    if (EqualNoCase(s, m)) return true;
  return false;
}

// Blanks are trimmed, so " * " counts as a star field.
bool IsStar(std::string_view field) { return TrimBlanks(field) == "*"; }

// Only the first non-blank line decides. The candidate occurring most in it wins, ties go to the
// earlier of ',', tab, ';', and with no such line or no candidate in it the result is ','.
char DetectReportDelimiter(const std::vector<std::string>& lines) {
  size_t best_count = 0;
  char best = ',';
  for (const auto& line : lines) {
    if (TrimBlanks(line).empty()) continue;
    for (char d : {',', '\t', ';'}) {
      size_t n = 0;
      for (char c : line) n += c == d;
      if (n > best_count) {
        best_count = n;
        best = d;
      }
    }
    break;
  }
  return best;
}

// A threshold as the person would write it, with at least two decimals ("0.90", "0.975").
std::string Number(double v) {
  // to_chars gives the shortest text that reads back as `v`. 0.9 gives "0.9", padded to "0.90"; 1
  // gives "1", padded to "1.00"; 0.975 stays. Exponent forms are returned as they are, and a
  // failed conversion falls back to std::to_string.
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s = ec == std::errc() ? std::string(buf, p) : std::to_string(v);
  if (s.find_first_of("eE") != std::string::npos) return s;
  size_t dot = s.find('.');
  if (dot == std::string::npos) {
    s += '.';
    dot = s.size() - 1;
  }
  while (s.size() - dot - 1 < 2) s += '0';
  return s;
}

}  // namespace

// Markers are rows here, so individuals are columns. The delimiter is detected from the first four
// lines, of which only the first non-blank one decides.
ResolvedImportOptions ResolveReport(const std::string& path, const ImportOptions& o) {
  ResolvedImportOptions r = CommonOptions(o);
  if (!o.missing) r.missing = {"-", "", "?", "NA"};
  r.individuals_in_rows = false;
  r.header = true;
  r.names = true;
  if (!o.delimiter) r.delimiter = DetectReportDelimiter(FirstLines(path, 4));
  return r;
}

ImportedData ReadReport(const std::string& path, const ResolvedImportOptions& o, size_t block) {
  BlockLineReader in(path, block);
  FieldSplitter splitter;
  const CodeTable codes(o.presence, o.absence, o.missing);
  const char delim = o.delimiter;
  std::vector<std::string_view> fields;

  // The count of leading "*" fields, set from the first "*" row and required of every later one;
  // it is also where the sample columns begin.
  size_t star_columns = 0;  // marker columns of the "*" rows
  size_t star_rows = 0;
  long long pop_row = 0;
  // The population option is the 1-based number of a "*" row whose sample fields name the
  // populations. Empty means none, and pop_row stays 0.
  if (!o.population.empty() && (!ParseInt(o.population, pop_row) || pop_row < 1))
    Fail(path, 0, 0, o.population,
         "the population row is the 1-based number of a \"*\" row, not " + Quoted(o.population));
  std::vector<std::string> pop_values;
  uint64_t pop_line = 0;
  std::vector<std::string> header;
  uint64_t header_line = 0;

  // The "*" rows and the header row.
  std::string_view line;
  // Rows whose first field is "*" are sample metadata, and the first other non-blank row is the
  // header. With no such row the read fails.
  for (;;) {
    if (!in.Next(line)) Fail(path, 0, 0, "", "no header row: the file ends before it");
    if (TrimBlanks(line).empty()) continue;
    if (!splitter.Split(line, delim, fields))
      Fail(path, in.line_number(), splitter.open_column + splitter.bad_column, "",
           "a quoted field is not closed on its line");
    if (!fields.empty() && IsStar(fields[0])) {
      ++star_rows;
      size_t k = 0;
      while (k < fields.size() && IsStar(fields[k])) ++k;
      if (star_rows == 1) star_columns = k;
      // For example, "*,*,*,S1,S2" as the first "*" row sets star_columns to 3, and a later row
      // with only two leading "*" fields is refused at its third column.
      if (k != star_columns)
        Fail(path, in.line_number(), k + 1, fields[k < fields.size() ? k : 0],
             "this \"*\" row has " + std::to_string(k) + " \"*\" columns where the first has " +
                 std::to_string(star_columns));
      if (static_cast<long long>(star_rows) == pop_row) {
        // The values are copied into strings because the views in `fields` point into the line or
        // the splitter, which the next Next or Split replaces. The header is copied for the same
        // reason.
        pop_values.assign(fields.begin() + static_cast<long>(k), fields.end());
        pop_line = in.line_number();
      }
      continue;
    }
    header.assign(fields.begin(), fields.end());
    header_line = in.line_number();
    break;
  }
  // Raised when the population row asked for lies beyond the last "*" row.
  if (pop_row > 0 && pop_line == 0)
    Fail(path, header_line, 0, o.population,
         "no \"*\" row " + o.population + " to name populations: the report has " +
             std::to_string(star_rows));
  const size_t width = header.size();

  // Where the marker metadata the filters need stands.
  size_t call_col = SIZE_MAX, rep_col = SIZE_MAX;
  // The first matching column wins for each filter, and "RepAvg" is accepted as the
  // reproducibility column.
  for (size_t c = 0; c < width; ++c) {
    if (call_col == SIZE_MAX && EqualNoCase(header[c], "CallRate")) call_col = c;
    if (rep_col == SIZE_MAX &&
        (EqualNoCase(header[c], "Reproducibility") || EqualNoCase(header[c], "RepAvg")))
      rep_col = c;
  }
  // A filter is on only with a threshold above 0, and then its column must exist in the header.
  const bool call_filter = o.min_call_rate > 0;
  const bool rep_filter = o.min_reproducibility > 0;
  if (call_filter && call_col == SIZE_MAX)
    Fail(path, header_line, 0, "",
         "a minimum call rate is set but the header row has no CallRate column");
  if (rep_filter && rep_col == SIZE_MAX)
    Fail(path, header_line, 0, "",
         "a minimum reproducibility is set but the header row has no Reproducibility column");

  // 0 can mean "not yet known" because start_samples refuses a first sample column of 0; column 0
  // always holds the marker name.
  size_t first_sample = 0;  // 0 until known
  size_t n = 0;
  std::vector<NameAt> marker_names;
  ImportedData d;

  // This fixes the sample columns as [first, width) and names them from the header. Filter columns
  // must stand before the samples, because the fast path only collects metadata from fields before
  // first_sample. A population row must hold exactly one field per sample.
  auto start_samples = [&](size_t first, uint64_t line_no) {
    first_sample = first;
    if (first_sample == 0 || first_sample >= width)
      Fail(path, header_line, 0, "", "no sample columns after the marker columns");
    if ((call_filter && call_col >= first_sample) || (rep_filter && rep_col >= first_sample))
      Fail(path, header_line, 0, "", "a filter's column stands among the sample columns");
    n = width - first_sample;
    CheckLimits(n, 0, path, line_no);
    std::vector<NameAt> names;
    for (size_t c = first_sample; c < width; ++c) names.push_back({header[c], header_line, c + 1});
    d.indiv_labels = FinishNames(names, o.unique_names, "sample", path, d.notes);
    if (pop_line != 0 && pop_values.size() != n)
      Fail(path, pop_line, 0, "",
           "the population row has " + std::to_string(pop_values.size()) +
               " sample fields where the header row has " + std::to_string(n));
  };

  // The filters' value of one field.
  auto metric = [&](std::string_view field, size_t column, uint64_t line_no) {
    // A filter field that is not a number stops the read, rather than letting the marker pass or
    // be dropped.
    double v = 0;
    if (!ParseDouble(field, v))
      Fail(path, line_no, column + 1, field,
           Quoted(field) + " in the " + header[column] + " column is not a number");
    return v;
  };

  // With "*" rows the sample columns are known now; without them, the first marker row decides
  // below.
  if (star_columns != 0) start_samples(star_columns, header_line);
  uint64_t below_call = 0, below_rep = 0;
  // d.cells is grown ahead of need, so its size is not the number of bytes filled.
  size_t filled = 0;  // bytes of d.cells in use
  const std::array<uint8_t, 256>& single = codes.single();

  while (in.Next(line)) {
    const uint64_t line_no = in.line_number();
    if (TrimBlanks(line).empty()) continue;

    if (first_sample == 0) {
      // No "*" rows: the samples are the columns after the last metadata column from which
      // this first marker row holds only codes.
      if (!splitter.Split(line, delim, fields))
        Fail(path, line_no, splitter.open_column + splitter.bad_column, "",
             "a quoted field is not closed on its line");
      // The walk starts at the end only when the row has exactly `width` fields (otherwise first
      // is 0 and start_samples fails). It moves left while the field is a code and its header is
      // not a metadata name. For header "CloneID,CallRate,S1,S2" and row "m1,0.95,1,0", "0" and
      // "1" are codes but "0.95" is not, so first is 2 and n is 2.
      size_t first = fields.size() == width ? width : 0;
      while (first > 1 && codes.Code(fields[first - 1]) != 255 &&
             !IsMetadataName(header[first - 1]))
        --first;
      start_samples(first, line_no);
    }

    // The fast path: plain metadata fields, then exactly n one-character cells each followed
    // by the delimiter (the last by the line end).
    const char* p = line.data();
    const char* const end = p + line.size();
    std::string_view meta[2];  // call rate, reproducibility
    std::string_view id;
    bool fast = true;
    // Only the metadata fields are cut with memchr. A quoted field or a missing delimiter sends
    // the row to the general path. SIZE_MAX filter columns never match `c`.
    for (size_t c = 0; c < first_sample; ++c) {
      const char* stop = static_cast<const char*>(std::memchr(p, delim, end - p));
      if (stop == nullptr || (p < end && *p == '"')) {
        fast = false;
        break;
      }
      const std::string_view field(p, stop - p);
      if (c == 0) id = field;
      if (c == call_col) meta[0] = field;
      if (c == rep_col) meta[1] = field;
      p = stop + 1;
    }
    // What is left must be exactly n one-character cells and n - 1 delimiters. For n = 3, "1,0,-"
    // is 5 bytes.
    if (fast && static_cast<size_t>(end - p) != 2 * n - 1) fast = false;
    // The general path handles quotes, trimming and codes longer than one character, and the field
    // count must equal the header's.
    if (!fast) {
      // The general path: quotes, blanks, longer codes; every problem named.
      if (!splitter.Split(line, delim, fields))
        Fail(path, line_no, splitter.open_column + splitter.bad_column, "",
             "a quoted field is not closed on its line");
      if (fields.size() != width)
        Fail(path, line_no, 0, "",
             "this marker row has " + std::to_string(fields.size()) +
                 " fields where the header row has " + std::to_string(width));
      id = fields[0];
      if (call_col != SIZE_MAX) meta[0] = fields[call_col];
      if (rep_col != SIZE_MAX) meta[1] = fields[rep_col];
    }
    // Filtered markers are counted and skipped before any cell is written, so they take neither
    // room nor a name.
    if (call_filter && metric(meta[0], call_col, line_no) < o.min_call_rate) {
      ++below_call;
      continue;
    }
    if (rep_filter && metric(meta[1], rep_col, line_no) < o.min_reproducibility) {
      ++below_rep;
      continue;
    }
    // CheckLimits is called only when a limit is about to be passed, so an ordinary row costs two
    // comparisons.
    if (marker_names.size() + 1 > kMaxLoci || filled + n > kMaxCells)
      CheckLimits(n, marker_names.size() + 1, path, line_no);
    const size_t at = filled;
    // The remaining rows are estimated from this row's length. For n = 100, a 201-byte line and
    // 1,000,000 bytes left, rows_left is 1,000,000 / 202 + 2 = 4952. That reserves at + 495,300
    // bytes, capped at kMaxCells, in one zero-filling resize; the max still leaves room for this
    // row.
    if (at + n > d.cells.size()) {
      // Room for the markers the rest of the file holds if its rows are as long as this one
      // (one zero-fill instead of one a row; the surplus is cut at the end).
      const uint64_t rows_left =
          (in.file_size() - std::min(in.file_size(), in.offset())) / (line.size() + 1) + 2;
      const uint64_t want = std::min<uint64_t>(kMaxCells, at + rows_left * n + n);
      d.cells.resize(std::max<uint64_t>(want, at + n));
    }
    filled = at + n;
    uint8_t* out = d.cells.data() + at;
    if (fast) {
      // `bad` collects any unknown code or wrong separator without a branch per cell. The last
      // cell is checked apart because the line end, not a delimiter, follows it.
      unsigned bad = 0;
      for (size_t k = 0; k + 1 < n; ++k) {
        const uint8_t c = single[static_cast<unsigned char>(p[2 * k])];
        out[k] = c;
        bad |= (c == 255) | (p[2 * k + 1] != delim);
      }
      const uint8_t last = single[static_cast<unsigned char>(p[2 * n - 2])];
      out[n - 1] = last;
      bad |= last == 255;
      // Splitting is redone. A failed split or a wrong field count stops the read with its own
      // message; otherwise `fast` is cleared, so the general loop below rewrites `out` and names
      // the offending cell.
      if (bad) {
        fast = false;
        if (!splitter.Split(line, delim, fields) || fields.size() != width) {
          // Not what the cells looked like: let the general path name the problem.
          if (!splitter.Split(line, delim, fields))
            Fail(path, line_no, splitter.open_column + splitter.bad_column, "",
                 "a quoted field is not closed on its line");
          Fail(path, line_no, 0, "",
               "this marker row has " + std::to_string(fields.size()) +
                   " fields where the header row has " + std::to_string(width));
        }
      }
    }
    if (!fast) {
      // Each sample field goes through the full table, and an unknown text stops the read at its
      // 1-based column.
      for (size_t k = 0; k < n; ++k) {
        const std::string_view f = fields[first_sample + k];
        const uint8_t c = codes.Code(f);
        if (c == 255)
          Fail(path, line_no, first_sample + k + 1, f, Quoted(f) + " is " + codes.Expected());
        out[k] = c;
      }
    }
    // The marker is named by its first field. The view is copied into the name, since the line is
    // replaced by the next Next.
    marker_names.push_back({std::string(id), line_no, 1});
  }
  // This covers a file with no marker rows. If it had no "*" rows either, star_columns is 0 and
  // start_samples refuses it.
  if (first_sample == 0) start_samples(star_columns, header_line);

  // Cuts the room reserved ahead back to the bytes filled, so the cells are exactly n per kept
  // marker.
  d.cells.resize(filled);
  d.indiv_count = static_cast<uint32_t>(n);
  d.locus_count = static_cast<uint32_t>(marker_names.size());
  d.locus_labels = FinishNames(marker_names, o.unique_names, "marker", path, d.notes);
  // Population names are matched to the samples' final labels, so cut or suffixed names are used.
  if (pop_line != 0) d.populations = MakePopulations(pop_values, d.indiv_labels);
  // Each filter gets its own note, with counts grouped by Thousands and the threshold shown by
  // Number. For example, 1234 dropped at a call rate of 0.9 gives "1,234 markers below the minimum
  // call rate 0.90".
  if (below_call != 0)
    d.notes.push_back("Import: " + Thousands(below_call) +
                      (below_call == 1 ? " marker" : " markers") + " below the minimum call rate " +
                      Number(o.min_call_rate) + " left out");
  if (below_rep != 0)
    d.notes.push_back(
        "Import: " + Thousands(below_rep) + (below_rep == 1 ? " marker" : " markers") +
        " below the minimum reproducibility " + Number(o.min_reproducibility) + " left out");
  return d;
}

}  // namespace velk::import_detail
