// GenAlEx binary (dominant) data saved as CSV: a line of counts and population sizes, a line of
// the title and population names, a header line, then sample, population and one band column a
// locus. Spreadsheets pad short lines with empty fields; those are ignored.
#include <algorithm>
#include <unordered_set>

#include "core/import/import_common.h"

namespace velk::import_detail {
namespace {

// The fields up to the last one with text.
size_t UsedFields(const std::vector<std::string_view>& fields) {
  // Counts back from the end over empty views, so trailing padding is ignored: {"a", "", "b", "",
  // ""} gives 3, and a line of only delimiters gives 0. A blank-only field also counts as empty,
  // because the splitter trims blanks.
  size_t n = fields.size();
  while (n > 0 && fields[n - 1].empty()) --n;
  return n;
}

}  // namespace

// Detection only runs when no delimiter is set. The first line is counted for ',', tab and ';',
// and the one found most wins. For "10;12;2;5;7", four ';' beat zero of the others. Ties keep the
// earlier candidate since the test is strict, and a line with none of them (or no line) keeps ','.
ResolvedImportOptions ResolveGenAlEx(const std::string& path, const ImportOptions& o) {
  ResolvedImportOptions r = CommonOptions(o);
  if (!o.missing) r.missing = {"-1", ""};
  if (!o.delimiter) {
    const auto lines = FirstLines(path, 1);
    r.delimiter = ',';
    if (!lines.empty()) {
      size_t best = 0;
      for (char d : {',', '\t', ';'}) {
        size_t n = 0;
        for (char c : lines[0]) n += c == d;
        if (n > best) {
          best = n;
          r.delimiter = d;
        }
      }
    }
  }
  // The layout of this format is fixed, whatever `o` says: individuals in rows, names in the first
  // column, populations in the second.
  r.individuals_in_rows = true;
  r.header = true;
  r.names = true;
  r.population = "2";
  return r;
}

ImportedData ReadGenAlEx(const std::string& path, const ResolvedImportOptions& o) {
  BlockLineReader in(path);
  FieldSplitter splitter;
  const CodeTable codes(o.presence, o.absence, o.missing);
  std::vector<std::string_view> fields;
  std::string_view line;

  // Each fixed line of the preamble must be a content line that splits completely; a file ending
  // before it is a problem naming `what`.
  auto next = [&](const char* what) {
    NextContentLine(in, line, path, what);
    if (!splitter.Split(line, o.delimiter, fields))
      Fail(path, in.line_number(), splitter.open_column + splitter.bad_column, "",
           "a quoted field is not closed on its line");
  };
  // A field past the end of the line reads as an empty view, which ParseInt refuses. A short line
  // of counts therefore fails at the column that is missing; negative numbers are refused too.
  auto count_at = [&](size_t k, const char* what) -> uint64_t {
    long long v = -1;
    const std::string_view f = k < fields.size() ? fields[k] : std::string_view();
    if (!ParseInt(f, v) || v < 0)
      Fail(path, in.line_number(), k + 1, f, Quoted(f) + " is not a number (" + what + ")");
    return static_cast<uint64_t>(v);
  };

  next("the line of counts");
  const uint64_t loci = count_at(0, "the number of loci");
  const uint64_t samples = count_at(1, "the number of samples");
  const uint64_t pops = count_at(2, "the number of populations");
  // The limits are checked before anything is sized from these counts.
  CheckLimits(samples, loci, path, in.line_number());
  // More populations than samples is only refused when the sample count is not zero.
  if (pops > samples && samples > 0)
    Fail(path, in.line_number(), 3, fields[2], "more populations than samples");
  uint64_t size_sum = 0;
  // Population sizes start at the fourth field. "10,12,2,5,7" means 10 loci, 12 samples and 2
  // populations of 5 and 7, and 5 + 7 = 12 passes the check.
  for (uint64_t p = 0; p < pops; ++p) size_sum += count_at(3 + p, "a population size");
  if (pops > 0 && size_sum != samples)
    Fail(path, in.line_number(), 0, "",
         "the population sizes add up to " + std::to_string(size_sum) + ", not to the " +
             std::to_string(samples) + " samples");

  next("the title line");
  std::unordered_set<std::string> pop_names;
  for (uint64_t p = 0; p < pops; ++p)
    if (3 + p < fields.size() && !fields[3 + p].empty()) pop_names.emplace(fields[3 + p]);

  next("the header line");
  const uint64_t header_line = in.line_number();
  // Only used fields count, so spreadsheet padding passes. The message clamps to 0 so that a
  // header of fewer than 2 fields cannot underflow.
  if (UsedFields(fields) != 2 + loci)
    Fail(path, header_line, 0, "",
         "the header line has " +
             std::to_string(UsedFields(fields) < 2 ? 0 : UsedFields(fields) - 2) +
             " locus names where the first line says " + std::to_string(loci));
  std::vector<NameAt> locus_names;
  for (uint64_t l = 0; l < loci; ++l)
    locus_names.push_back({std::string(fields[2 + l]), header_line, 3 + l});

  std::vector<NameAt> sample_names;
  std::vector<std::string> pop_of;
  std::vector<uint8_t> block;
  block.reserve(std::min<uint64_t>(samples * loci, in.file_size()));
  while (in.Next(line)) {
    if (TrimBlanks(line).empty()) continue;
    const uint64_t line_no = in.line_number();
    if (!splitter.Split(line, o.delimiter, fields))
      Fail(path, line_no, splitter.open_column + splitter.bad_column, "",
           "a quoted field is not closed on its line");
    // A line like ",,,," has text but no used fields, so it is skipped here rather than counted as
    // a sample.
    if (UsedFields(fields) == 0) continue;  // a line of empty fields
    // This is checked before the line is stored, so the first surplus line is the one named.
    if (sample_names.size() == samples)
      Fail(path, line_no, 0, "",
           "more sample lines than the " + std::to_string(samples) + " the first line says");
    // The line must reach the last locus column. Fields after it may exist only as empty padding;
    // text there fails at the first column after the last locus.
    if (fields.size() < 2 + loci)
      Fail(path, line_no, 0, "",
           "this line has " + std::to_string(fields.size()) + " fields where " +
               std::to_string(2 + loci) + " are needed");
    if (UsedFields(fields) > 2 + loci)
      Fail(path, line_no, 3 + loci, fields[2 + loci], "a field after the last locus");
    sample_names.push_back({std::string(fields[0]), line_no, 1});
    const std::string pop(fields[1]);
    if (pops > 0 && !pop_names.empty() && !pop_names.count(pop))
      Fail(path, line_no, 2, pop, "the population " + Quoted(pop) + " is not named on line 2");
    pop_of.push_back(pop);
    // Codes are appended sample by sample, so `block` is `samples` rows of `loci` bytes, the
    // layout FromIndividualRows expects.
    for (uint64_t l = 0; l < loci; ++l) {
      const std::string_view f = fields[2 + l];
      const uint8_t c = codes.Code(f);
      if (c == 255) Fail(path, line_no, 3 + l, f, Quoted(f) + " is " + codes.Expected());
      block.push_back(c);
    }
  }
  // The line named is the last one the reader gave.
  if (sample_names.size() != samples)
    Fail(path, in.line_number(), 0, "",
         "the file has " + std::to_string(sample_names.size()) +
             " sample lines where the first line says " + std::to_string(samples));

  return FromIndividualRows(block, sample_names, locus_names, pop_of, o.unique_names, "sample",
                            path);
}

}  // namespace velk::import_detail
