// Plain tables: comma, semicolon, tab or blank separated, individuals in rows or in columns.
#include <algorithm>
#include <map>

#include "core/import/import_common.h"

namespace velk::import_detail {
namespace {

bool IsBlankLine(std::string_view line) { return TrimBlanks(line).empty(); }

// Accepts a non-empty run of ASCII digits only. It decides whether the population is given as a
// position or as a name.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Splits the sample lines with a delimiter; rows whose quotes do not close are left out.
std::vector<std::vector<std::string>> SplitSample(const std::vector<std::string>& lines,
                                                  char delimiter) {
  std::vector<std::vector<std::string>> rows;
  FieldSplitter splitter;
  std::vector<std::string_view> fields;
  for (const auto& line : lines) {
    if (IsBlankLine(line)) continue;
    if (!splitter.Split(line, delimiter, fields)) continue;
    rows.emplace_back(fields.begin(), fields.end());
  }
  return rows;
}

// Tries tab, semicolon and comma in turn. For each, it counts the sample rows that share the most
// common width of two or more fields, and it keeps the delimiter with the highest count. Ties keep
// the earlier delimiter. With ten rows of five comma-separated fields, comma scores 10 while the
// others split the first row into only one field and are skipped. If no candidate yields two
// fields in the first row, the delimiter is a blank.
char DetectDelimiter(const std::vector<std::string>& lines) {
  char best = ' ';
  size_t best_agree = 0;
  for (char d : {'\t', ';', ','}) {
    auto rows = SplitSample(lines, d);
    if (rows.empty() || rows[0].size() < 2) continue;
    std::map<size_t, size_t> widths;
    for (const auto& r : rows) ++widths[r.size()];
    size_t agree = 0;
    for (auto [w, n] : widths)
      if (w >= 2) agree = std::max(agree, n);
    if (agree > best_agree) {
      best = d;
      best_agree = agree;
    }
  }
  return best;
}

// Header texts are compared against these names without regard to case.
const char* const kPopulationHeaders[] = {"population", "pop", "group", "populations"};

// The table's shape as far as a read needs it.
struct Shape {
  // SIZE_MAX in these fields means that no such column or row exists.
  size_t name_col = SIZE_MAX;  // index of the name column
  size_t pop_col = SIZE_MAX;   // rows: the population column
  size_t pop_row = SIZE_MAX;   // columns: the 1-based row number of the population row
  std::string pop_name;        // columns: the name of the population row
};

}  // namespace

// Fills the options that were not given by sampling up to 64 lines: the delimiter, whether names
// lead each row, whether the first row is a header and which column holds populations.
ResolvedImportOptions ResolveTable(const std::string& path, const ImportOptions& o) {
  ResolvedImportOptions r = CommonOptions(o);
  const auto lines = FirstLines(path, 64);
  r.delimiter = o.delimiter ? *o.delimiter : DetectDelimiter(lines);
  const auto rows = SplitSample(lines, r.delimiter);
  const CodeTable codes(r.presence, r.absence, r.missing);
  auto is_code = [&](const std::string& s) { return codes.Code(s) != 255; };
  if (!o.names) {
    r.names = false;
    // A first field that is not a code on any row after the first means the rows carry names. A
    // file with only one row is judged by that row.
    for (size_t k = 1; k < rows.size(); ++k)
      if (!rows[k].empty() && !is_code(rows[k][0])) r.names = true;
    if (rows.size() == 1 && !rows[0].empty() && !is_code(rows[0][0])) r.names = true;
  }
  if (!o.header) {
    r.header = false;
    // A first row with a text where a later row holds a code (a population column holds texts
    // all the way down, so it says nothing).
    if (!rows.empty())
      for (size_t c = r.names ? 1 : 0; c < rows[0].size() && !r.header; ++c) {
        if (is_code(rows[0][c])) continue;
        // In a file with only one row, any non-code text is taken as a header.
        if (rows.size() == 1) r.header = true;
        for (size_t k = 1; k < rows.size() && !r.header; ++k) {
          // Without a corner name the header row is one field shorter than the rows below.
          const size_t below = rows[0].size() + 1 == rows[k].size() ? c + 1 : c;
          if (below < rows[k].size() && is_code(rows[k][below])) r.header = true;
        }
      }
  }
  if (!o.population && r.header && r.individuals_in_rows && !rows.empty()) {
    // The first header field matching a population name becomes the population, spelled as in the
    // file. This lets ReadTable find it by name.
    for (const auto& h : rows[0])
      for (const char* p : kPopulationHeaders)
        if (r.population.empty() && EqualNoCase(h, p)) r.population = h;
  }
  return r;
}

// Reads the whole table into cells. Rows are either individuals (with an optional population
// column) or loci (with an optional population row).
ImportedData ReadTable(const std::string& path, const ResolvedImportOptions& o, size_t block_size) {
  BlockLineReader in(path, block_size);
  FieldSplitter splitter;
  const CodeTable codes(o.presence, o.absence, o.missing);
  std::vector<std::string_view> fields;
  std::vector<std::string> header;
  std::vector<NameAt> row_names, col_names;
  std::vector<std::string> pop_of;
  std::vector<uint8_t> block;
  size_t width = 0;  // fields a data row holds
  bool have_width = false;
  bool header_pending = o.header;
  uint64_t header_line = 0;
  uint64_t row_number = 0;  // rows with content so far, the header row included
  Shape shape;
  std::string joined;
  const bool rows = o.individuals_in_rows;
  const bool pop_by_position = AllDigits(o.population);
  // A population given as a number counts from 1. Only its first nine digits are parsed, which
  // keeps std::stoull within range.
  if (!o.population.empty() && pop_by_position && std::stoull(o.population.substr(0, 9)) == 0)
    Fail(path, 0, 0, o.population, "the population column is counted from 1");

  // Fixes the columns once the first data row shows how many fields a row holds.
  auto fix_shape = [&](size_t data_width, uint64_t line) {
    // The first data row fixes the width, and every later row must match it.
    width = data_width;
    have_width = true;
    if (o.names) shape.name_col = 0;
    // A header one field short is given an empty corner, so header[c] names column c. For example,
    // "L1 L2 L3" over "ind 1 0 1" works this way.
    if (!header.empty() && o.names && header.size() + 1 == width)
      header.insert(header.begin(), std::string());  // no corner name above the names
    if (!header.empty() && header.size() != width)
      Fail(path, line, 0, "",
           "the header row has " + std::to_string(header.size()) + " fields but this row has " +
               std::to_string(width));
    if (rows && !o.population.empty()) {
      if (pop_by_position) {
        const unsigned long long p = std::stoull(o.population.substr(0, 9));
        // Position p counts from 1, so p - 1 is the column index, and a position beyond the row
        // width fails.
        if (p > width)
          Fail(path, line, 0, o.population,
               "no population column " + o.population + ": a row has " + std::to_string(width) +
                   " fields");
        shape.pop_col = static_cast<size_t>(p - 1);
      } else {
        for (size_t c = 0; c < header.size() && shape.pop_col == SIZE_MAX; ++c)
          if (header[c] == o.population) shape.pop_col = c;
        if (shape.pop_col == SIZE_MAX)
          Fail(path, header_line, 0, o.population,
               "no column named " + Quoted(o.population) + " in the header row");
      }
      // Happens when, for example, the population is given as column 1 while names occupy column
      // 0.
      if (shape.pop_col == shape.name_col)
        Fail(path, line, 0, o.population, "the population column is the name column");
    }
    // In row mode, each column other than the names and population columns is a locus. In column
    // mode, each non-name column is an individual, and pop_of is sized so the population row can
    // fill it.
    if (rows) {
      for (size_t c = 0; c < width; ++c) {
        if (c == shape.name_col || c == shape.pop_col) continue;
        col_names.push_back(
            {header.empty() ? "Locus" + std::to_string(col_names.size() + 1) : header[c],
             header_line, c + 1});
      }
      CheckLimits(0, col_names.size(), path, line);
    } else {
      for (size_t c = 0; c < width; ++c) {
        if (c == shape.name_col) continue;
        col_names.push_back(
            {header.empty() ? "OTU" + std::to_string(col_names.size() + 1) : header[c], header_line,
             c + 1});
      }
      CheckLimits(col_names.size(), 0, path, line);
      pop_of.assign(col_names.size(), std::string());
    }
  };

  std::string_view line;
  while (in.Next(line)) {
    if (IsBlankLine(line)) continue;
    const uint64_t line_no = in.line_number();
    // A non-zero open_column means a quote is still open. Following lines are appended with '\n'
    // and split again until the quote closes. The joined text is capped at kMaxLineBytes.
    bool ok = splitter.Split(line, o.delimiter, fields);
    if (!ok && splitter.open_column != 0) {
      // A quoted field holds a line break: join lines until its quote closes.
      joined.assign(line);
      while (!ok && splitter.open_column != 0) {
        std::string_view more;
        if (!in.Next(more))
          Fail(path, line_no, splitter.open_column, "",
               "a quoted field is not closed before the end of the file");
        joined += '\n';
        joined.append(more);
        if (joined.size() > kMaxLineBytes)
          Fail(path, line_no, splitter.open_column, "", "a quoted field runs over 256 MiB");
        ok = splitter.Split(joined, o.delimiter, fields);
      }
    }
    if (!ok)
      Fail(path, line_no, splitter.bad_column, "", "text after the closing quote of a field");
    // row_number counts the header too. With a header, population row "2" is therefore the first
    // data row.
    ++row_number;
    if (header_pending) {
      header.assign(fields.begin(), fields.end());
      header_pending = false;
      header_line = line_no;
      continue;
    }
    if (!have_width) fix_shape(fields.size(), line_no);
    if (fields.size() != width)
      Fail(path, line_no, 0, "",
           "this row has " + std::to_string(fields.size()) + " fields where the first row has " +
               std::to_string(width));
    if (rows) {
      // Without names, individuals are numbered OTU1, OTU2 and so on in reading order.
      const size_t indiv = row_names.size() + 1;
      row_names.push_back(
          {o.names ? std::string(fields[0]) : "OTU" + std::to_string(indiv), line_no, 1});
      CheckLimits(row_names.size(), col_names.size(), path, line_no);
      pop_of.push_back(shape.pop_col != SIZE_MAX ? std::string(fields[shape.pop_col]) : "");
    } else {
      const std::string name = o.names ? std::string(fields[0]) : "";
      // In column mode, the population row is picked either by its row number or by its name in
      // the name column.
      const bool is_pop =
          !o.population.empty() && (pop_by_position ? std::to_string(row_number) == o.population
                                                    : (o.names && name == o.population));
      if (is_pop) {
        // Only the first matching row supplies the populations.
        if (!shape.pop_name.empty()) continue;  // a later row of the same name is data
        shape.pop_name = name.empty() ? o.population : name;
        shape.pop_row = row_number;
        // k skips the name column, so pop_of[k] lines up with the k-th individual.
        for (size_t c = 0, k = 0; c < width; ++c)
          if (c != shape.name_col) pop_of[k++] = std::string(fields[c]);
        continue;
      }
      row_names.push_back(
          {o.names ? name : "Locus" + std::to_string(row_names.size() + 1), line_no, 1});
      CheckLimits(col_names.size(), row_names.size(), path, line_no);
    }
    for (size_t c = 0; c < width; ++c) {
      if (c == shape.name_col || c == shape.pop_col) continue;
      // Code 255 marks a field that is not presence, absence or missing.
      const uint8_t code = codes.Code(fields[c]);
      if (code == 255)
        Fail(path, line_no, c + 1, fields[c], Quoted(fields[c]) + " is " + codes.Expected());
      block.push_back(code);
    }
  }
  // In column mode, a requested population row must exist.
  if (!o.population.empty() && !rows && shape.pop_row == SIZE_MAX)
    Fail(path, 0, 0, o.population, "no population row " + Quoted(o.population));
  // In a file with only a header row, the shape is fixed from the header so that the names still
  // exist, with no data.
  if (!have_width && !header.empty()) fix_shape(header.size(), header_line);

  ImportedData d;
  if (rows) {
    d.indiv_count = static_cast<uint32_t>(row_names.size());
    d.locus_count = static_cast<uint32_t>(col_names.size());
    d.indiv_labels = FinishNames(row_names, o.unique_names, "individual", path, d.notes);
    d.locus_labels = FinishNames(col_names, o.unique_names, "locus", path, d.notes);
    // Row mode gathered one individual after another, so Transpose reorders the block locus by
    // locus. In column mode each row is a locus, so the block is already in that order.
    d.cells = Transpose(block, d.indiv_count, d.locus_count);
  } else {
    d.indiv_count = static_cast<uint32_t>(col_names.size());
    d.locus_count = static_cast<uint32_t>(row_names.size());
    d.indiv_labels = FinishNames(col_names, o.unique_names, "individual", path, d.notes);
    d.locus_labels = FinishNames(row_names, o.unique_names, "locus", path, d.notes);
    d.cells = std::move(block);
  }
  d.populations = MakePopulations(pop_of, d.indiv_labels);
  return d;
}

}  // namespace velk::import_detail
