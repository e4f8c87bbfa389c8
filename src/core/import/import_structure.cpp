// Structure input files of dominant data: an optional line of locus names, then per individual
// one line (a label, an optional population number, each locus's values) or two lines with the
// same label (one value a locus on each). A locus is a band when any of its values is the
// presence code, no band when the others are absence or missing codes, and missing when all are
// missing. This reads the files VELK's own Structure export writes (1 / 2 / -9, one or more
// values a locus on one line) as well as the two-line coding "1 -9" / "0 0".
#include <algorithm>

#include "core/import/import_common.h"

namespace velk::import_detail {
namespace {

// Holds the shape that Detect settles on. header means the first row holds locus names, and lines
// is the number of lines per individual. population means a population field follows the label.
// loci is the number of loci, and per_locus is the number of values each locus has on one line.
struct Layout {
  bool header = true;
  int lines = 1;
  bool population = false;
  size_t loci = 0;
  size_t per_locus = 1;  // values of a locus on one line
};

// Splits each non-blank line at blanks. A line whose quotes do not close is dropped, so detection
// sees only rows that split cleanly.
std::vector<std::vector<std::string>> Tokens(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> rows;
  FieldSplitter s;
  std::vector<std::string_view> f;
  for (const auto& line : lines) {
    if (TrimBlanks(line).empty()) continue;
    if (!s.Split(line, ' ', f)) continue;
    rows.emplace_back(f.begin(), f.end());
  }
  return rows;
}

// Decides what the options leave open from the first lines with content.
Layout Detect(const std::vector<std::vector<std::string>>& rows, const ImportOptions& o) {
  Layout l;
  // A locus-name row lacks the label (and population), so it is shorter than the first data row.
  // For example, three names over "ind1 1 1 -9 1" gives 3 < 5, which means a header.
  l.header = o.header ? *o.header : rows.size() >= 2 && rows[0].size() < rows[1].size();
  const size_t first = l.header ? 1 : 0;
  if (o.lines) {
    l.lines = *o.lines;
  } else if (rows.size() >= first + 2 && !rows[first].empty() && !rows[first + 1].empty()) {
    // Two lines per individual are assumed when the first two data rows carry the same label.
    l.lines = rows[first][0] == rows[first + 1][0] ? 2 : 1;
  }
  const size_t width = rows.size() > first ? rows[first].size() : 0;
  if (o.population) {
    l.population = EqualNoCase(*o.population, "yes");
  } else if (l.header && width >= 2 && !rows[0].empty()) {
    const size_t loci = rows[0].size();
    if (l.lines == 2) {
      // On two-line files each line holds one value a locus, so a width of loci + 2 can only mean
      // that a population field is present.
      l.population = width == loci + 2;
    } else {
      // The values after the label must split evenly among the loci. A population is chosen only
      // when the count with it divides and the count without it does not. With 3 loci, width 8
      // gives 7 % 3 ≠ 0 and 6 % 3 = 0, so there is a population. Width 7 means there is none. With
      // 1 locus both counts divide, so there is no population.
      const bool without = (width - 1) % loci == 0;
      const bool with = width >= 2 + loci && (width - 2) % loci == 0;
      l.population = with && !without;
    }
  }
  if (l.header && !rows.empty()) {
    l.loci = rows[0].size();
    // per_locus is the number of value fields divided by the number of loci, and it is at least 1.
    // With 3 loci, a population and width 8, this gives 6 values and per_locus 2.
    const size_t values = width > (l.population ? 2u : 1u) ? width - (l.population ? 2 : 1) : 0;
    l.per_locus = l.loci ? std::max<size_t>(1, values / l.loci) : 1;
  } else {
    l.per_locus = 1;
    // Without a header, each value field is taken as its own locus.
    l.loci = width > (l.population ? 2u : 1u) ? width - (l.population ? 2 : 1) : 0;
  }
  return l;
}

// An integer population becomes "Pop" followed by the number, for example "3" gives "Pop3". A 0
// becomes an empty group name, and any other text is kept as written.
std::string GroupName(const std::string& pop) {
  long long n = 0;
  if (ParseInt(pop, n)) return n == 0 ? std::string() : "Pop" + std::to_string(n);
  return pop;
}

}  // namespace

// Fills the options from up to 64 leading lines. Missing defaults to "-9" unless it was given.
ResolvedImportOptions ResolveStructure(const std::string& path, const ImportOptions& o) {
  ResolvedImportOptions r = CommonOptions(o);
  r.delimiter = ' ';
  if (!o.missing) r.missing = {"-9"};
  const auto rows = Tokens(FirstLines(path, 64));
  const Layout l = Detect(rows, o);
  r.header = l.header;
  r.lines = l.lines;
  r.population = l.population ? "yes" : "no";
  r.names = true;
  r.individuals_in_rows = true;
  if (!o.absence) {
    // VELK's own export writes 2 for no band.
    bool zero = false, two = false;
    // Scans only the value fields, skipping the label, the population and the header row.
    for (size_t k = l.header ? 1 : 0; k < rows.size(); ++k)
      for (size_t c = l.population ? 2 : 1; c < rows[k].size(); ++c) {
        zero |= rows[k][c] == "0";
        two |= rows[k][c] == "2";
      }
    // "2" is taken as absence only when a "2" appears and no "0" does. Otherwise absence is "0".
    r.absence = two && !zero ? "2" : "0";
  }
  return r;
}

// Detects the layout again, now with the resolved header, lines and population choices fixed, to
// recover loci and per_locus. It then reads the whole file into an individual-by-locus block.
ImportedData ReadStructure(const std::string& path, const ResolvedImportOptions& o) {
  ImportOptions chosen;
  chosen.header = o.header;
  chosen.lines = o.lines;
  chosen.population = o.population;
  const Layout l = Detect(Tokens(FirstLines(path, 8)), chosen);
  // Fails on any lines value other than 1 or 2, such as one passed in the options.
  if (l.lines != 1 && l.lines != 2)
    Fail(path, 0, 0, std::to_string(l.lines),
         "an individual takes 1 or 2 lines, not " + std::to_string(l.lines));
  BlockLineReader in(path);
  FieldSplitter splitter;
  std::vector<std::string_view> fields;
  std::string_view line;
  std::vector<NameAt> locus_names, indiv_names;
  std::vector<std::string> pop_of;
  std::vector<uint8_t> block;
  const size_t lead = l.population ? 2 : 1;
  const size_t per_line = l.loci * l.per_locus;
  // The first non-blank line is taken as the locus names when there is a header.
  bool header_pending = l.header;
  std::vector<std::string> first_values;  // the first line of a two-line individual
  std::string first_label, first_pop;
  uint64_t first_line = 0;
  std::vector<std::string_view> values;

  // Returns 1 for presence, 0 for absence and 9 for missing, and fails on anything else. Presence
  // is tested first, so it wins if the codes overlap.
  auto classify = [&](std::string_view v, uint64_t line_no, size_t column) {
    if (v == o.presence) return 1;
    if (v == o.absence) return 0;
    for (const auto& m : o.missing)
      if (v == m) return 9;
    Fail(path, line_no, column, v,
         Quoted(v) + " is neither presence (" + Quoted(o.presence) + "), absence (" +
             Quoted(o.absence) + ") nor missing");
  };

  while (in.Next(line)) {
    if (TrimBlanks(line).empty()) continue;
    const uint64_t line_no = in.line_number();
    if (!splitter.Split(line, ' ', fields))
      Fail(path, line_no, splitter.open_column + splitter.bad_column, "",
           "a quoted field is not closed on its line");
    if (header_pending) {
      header_pending = false;
      for (size_t c = 0; c < fields.size(); ++c)
        locus_names.push_back({std::string(fields[c]), line_no, c + 1});
      CheckLimits(0, locus_names.size(), path, line_no);
      continue;
    }
    // Each data line, including each line of a pair, must hold lead + loci × per_locus fields.
    if (fields.size() != lead + per_line)
      Fail(path, line_no, 0, "",
           "this line has " + std::to_string(fields.size()) + " fields where " +
               std::to_string(lead + per_line) + " are needed (a label" +
               (l.population ? ", a population" : "") + " and " + std::to_string(per_line) +
               " values)");
    const std::string label(fields[0]);
    const std::string pop = l.population ? std::string(fields[1]) : "";
    // The first line of a pair is kept while first_line is 0, and that line's values are stored
    // until its partner arrives.
    if (l.lines == 2 && first_line == 0) {
      first_values.assign(fields.begin() + static_cast<long>(lead), fields.end());
      first_label = label;
      first_pop = pop;
      first_line = line_no;
      continue;
    }
    // The error points at column 1 for a wrong label and at column 2 for a wrong population.
    if (l.lines == 2 && (label != first_label || pop != first_pop))
      Fail(path, line_no, label != first_label ? 1 : 2, label != first_label ? label : pop,
           "the second line of an individual must repeat the label and population of line " +
               std::to_string(first_line));
    // A two-line individual is located at its first line.
    indiv_names.push_back({label, l.lines == 2 ? first_line : line_no, 1});
    CheckLimits(indiv_names.size(), l.loci, path, line_no);
    pop_of.push_back(GroupName(pop));
    for (size_t locus = 0; locus < l.loci; ++locus) {
      int code = -1;
      bool all_missing = true;
      // Pass 0 reads the stored first line, and the last pass reads the current line. A presence
      // anywhere gives 1. Otherwise any absence gives 0, and 9 results only when every value is
      // missing. For example, "1" and "-9" give 1, "0" and "0" give 0, and "-9" and "-9" give 9.
      for (int pass = 0; pass < l.lines; ++pass) {
        const bool earlier = l.lines == 2 && pass == 0;
        for (size_t k = 0; k < l.per_locus; ++k) {
          const size_t at = locus * l.per_locus + k;
          const std::string_view v =
              earlier ? std::string_view(first_values[at]) : fields[lead + at];
          const int c = classify(v, earlier ? first_line : line_no, lead + at + 1);
          if (c == 1) code = 1;
          if (c == 0 && code != 1) code = 0;
          all_missing &= c == 9;
        }
      }
      block.push_back(static_cast<uint8_t>(all_missing ? 9 : code));
    }
    // Clears the pending pair so the next line starts a new individual.
    first_line = 0;
  }
  // A file ending after the first line of a pair is an error.
  if (first_line != 0)
    Fail(path, first_line, 0, "", "the file ends before the second line of this individual");
  // Without a header, the loci are named Locus1 through LocusN.
  if (!l.header)
    for (size_t k = 0; k < l.loci; ++k)
      locus_names.push_back({"Locus" + std::to_string(k + 1), 0, 0});

  return FromIndividualRows(block, indiv_names, locus_names, pop_of, o.unique_names, "individual",
                            path);
}

}  // namespace velk::import_detail
