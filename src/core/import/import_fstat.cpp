// FSTAT files of binary (dominant) data: a header line (populations, loci, highest code, digits),
// the locus names one a line, then per individual its population number and one code a locus:
// 1 no band, 2 a band, 0 missing (leading zeros of the digit count allowed: "01", "02", "00").
// FSTAT carries no individual names: individuals are named OTU1, OTU2... in file order, and
// the groups Pop1, Pop2... after their population numbers.
#include "core/import/import_common.h"

namespace velk::import_detail {

ResolvedImportOptions ResolveFstat(const std::string&, const ImportOptions& o) {
  ResolvedImportOptions r = CommonOptions(o);
  r.delimiter = ' ';
  if (!o.presence) r.presence = "2";
  if (!o.absence) r.absence = "1";
  if (!o.missing) r.missing = {"0"};
  r.header = true;
  r.names = false;
  r.individuals_in_rows = true;
  r.population = "yes";
  return r;
}

ImportedData ReadFstat(const std::string& path, const ResolvedImportOptions& o) {
  BlockLineReader in(path);
  FieldSplitter splitter;
  const CodeTable codes(o.presence, o.absence, o.missing);
  std::vector<std::string_view> fields;
  std::string_view line;

  auto next = [&](const char* what) { NextContentLine(in, line, path, what); };
  next("the header line");
  splitter.Split(line, ' ', fields);
  const uint64_t head_line = in.line_number();
  long long head[4] = {0, 0, 0, 0};
  const char* head_names[] = {"the number of populations", "the number of loci", "the highest code",
                              "the number of digits"};
  if (fields.size() != 4)
    Fail(path, head_line, 0, "",
         "the header line holds " + std::to_string(fields.size()) +
             " numbers where 4 are needed (populations, loci, highest code, digits)");
  for (size_t k = 0; k < 4; ++k)
    if (!ParseInt(fields[k], head[k]) || head[k] < 0)
      Fail(path, head_line, k + 1, fields[k],
           Quoted(fields[k]) + " is not a number (" + head_names[k] + ")");
  const uint64_t pops = static_cast<uint64_t>(head[0]);
  const uint64_t loci = static_cast<uint64_t>(head[1]);
  CheckLimits(0, loci, path, head_line);

  std::vector<NameAt> locus_names;
  for (uint64_t l = 0; l < loci; ++l) {
    next("the last locus name");
    locus_names.push_back({std::string(TrimBlanks(line)), in.line_number(), 1});
  }

  std::vector<NameAt> indiv_names;
  std::vector<std::string> pop_of;
  std::vector<uint8_t> block;
  // Tokens run on over lines: an individual is a population number and `loci` codes.
  uint64_t in_record = 0;  // tokens of the current individual so far
  uint64_t record_line = 0;
  while (in.Next(line)) {
    if (TrimBlanks(line).empty()) continue;
    const uint64_t line_no = in.line_number();
    if (!splitter.Split(line, ' ', fields))
      Fail(path, line_no, splitter.open_column + splitter.bad_column, "",
           "a quoted field is not closed on its line");
    for (size_t c = 0; c < fields.size(); ++c) {
      const std::string_view f = fields[c];
      if (in_record == 0) {
        long long p = 0;
        if (!ParseInt(f, p) || p < 1 || (pops > 0 && static_cast<uint64_t>(p) > pops))
          Fail(path, line_no, c + 1, f,
               Quoted(f) + " is no population number from 1 to " + std::to_string(pops));
        indiv_names.push_back({"OTU" + std::to_string(indiv_names.size() + 1), line_no, 1});
        CheckLimits(indiv_names.size(), loci, path, line_no);
        pop_of.push_back("Pop" + std::to_string(p));
        record_line = line_no;
      } else {
        std::string_view v = f;
        while (v.size() > 1 && v[0] == '0') v.remove_prefix(1);  // "02" is 2
        const uint8_t code = codes.Code(v);
        if (code == 255) Fail(path, line_no, c + 1, f, Quoted(f) + " is " + codes.Expected());
        block.push_back(code);
      }
      in_record = in_record == loci ? 0 : in_record + 1;
    }
  }
  if (in_record != 0)
    Fail(path, record_line, 0, "",
         "the file ends inside this individual: " + std::to_string(in_record - 1) + " of " +
             std::to_string(loci) + " codes");

  return FromIndividualRows(block, indiv_names, locus_names, pop_of, o.unique_names, "individual",
                            path);
}

}  // namespace velk::import_detail
