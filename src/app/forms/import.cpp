/*
 * Turns one importer's dialog into import options and back. OptionsOf gives each format a bit
 * mask, and that mask decides three things: which controls Visit describes, which fields ToOptions
 * reads and checks, and which script options ImportOptionField accepts. FillFrom loads the
 * controls from resolved options. Visit hands the visitor references to the member fields, so
 * edits land back in them. Preview runs ToOptions on those fields and then PreviewImport, which is
 * why an invalid control shows up as preview text. Errors are returned as text, and an empty
 * string means success.
 */
#include "app/forms/import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace velk {

namespace {

// One bit per part of the dialog; several option names can share a bit, as the three code names
// share kCodes in kOptionNames.
enum Option : unsigned {
  kDelimiter = 1u << 0,
  kIndividuals = 1u << 1,
  kHeader = 1u << 2,
  kNames = 1u << 3,
  kPopulation = 1u << 4,
  kCodes = 1u << 5,  // presence, absence, missing
  kLines = 1u << 6,
  kUnique = 1u << 7,
  kFilters = 1u << 8,  // min-call-rate, min-reproducibility
};

// The options each format reads; the others stay out of its dialog.
unsigned OptionsOf(ImportFormat f) {
  switch (f) {
    case ImportFormat::Table:
      return kDelimiter | kIndividuals | kHeader | kNames | kPopulation | kCodes | kUnique;
    case ImportFormat::Report:
      return kDelimiter | kPopulation | kCodes | kUnique | kFilters;
    case ImportFormat::GenAlEx:
      return kDelimiter | kCodes | kUnique;
    case ImportFormat::Structure:
      return kHeader | kPopulation | kCodes | kLines | kUnique;
    case ImportFormat::Fstat:
      return kCodes;
  }
  // Reached only for a value outside the listed enumerators, which then shows no controls and
  // accepts no options.
  return 0;
}

// Every option name with the part of the dialog it belongs to.
constexpr std::pair<const char*, unsigned> kOptionNames[] = {
    {"delimiter", kDelimiter}, {"individuals", kIndividuals}, {"header", kHeader},
    {"names", kNames},         {"population", kPopulation},   {"presence", kCodes},
    {"absence", kCodes},       {"missing", kCodes},           {"lines", kLines},
    {"unique-names", kUnique}, {"min-call-rate", kFilters},   {"min-reproducibility", kFilters},
};

// Same order as DelimiterItems, so a combo index maps straight to its character: index 2 ("tab")
// is '\t'.
constexpr char kDelimiters[] = {',', ';', '\t', ' '};

// A share from 0 to 1, written as a decimal number.
bool ParseShare(const std::string& text, double& value) {
  // Besides the range check, isfinite rejects text such as "nan" or "inf" that from_chars parses;
  // "0.95" passes, "1.5" fails.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() &&
         std::isfinite(value) && value >= 0 && value <= 1;
}

// Digits only, with at least one nonzero digit: "007" passes, but "0" and "000" fail, giving the
// "number from 1" rule.
bool IsWholeNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
         text.find_first_not_of('0') != std::string::npos;
}

// Empty pieces are kept: "NA,,-" gives "NA", "", "-", and "" gives one empty code, so callers test
// for empty text first.
std::vector<std::string> SplitCodes(const std::string& text) {
  std::vector<std::string> codes;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // With no comma left, npos as the length takes the rest of the text.
    codes.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return codes;
}

std::string JoinCodes(const std::vector<std::string>& codes) {
  std::string s;
  for (size_t k = 0; k < codes.size(); ++k) s += (k ? "," : "") + codes[k];
  return s;
}

// If to_chars fails, the field shows "0" instead of a partial buffer.
std::string ShareText(double v) {
  char buf[32];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, ptr) : "0";
}

// The population control's caption and value check differ by format.
const char* PopulationCaption(ImportFormat f) {
  return f == ImportFormat::Report ? "Population row (number of its \"*\" row)"
                                   : "Population column (header name or number)";
}

}  // namespace

const std::vector<std::string>& DelimiterItems() {
  static const std::vector<std::string> items = {",", ";", "tab", "space"};
  return items;
}

std::string TImportDlg::Caption() const {
  switch (format) {
    case ImportFormat::Table:
      return "Import Table";
    case ImportFormat::Report:
      return "Import Marker Report";
    case ImportFormat::GenAlEx:
      return "Import GenAlEx";
    case ImportFormat::Structure:
      return "Import Structure";
    case ImportFormat::Fstat:
      return "Import FSTAT";
  }
  return "Import";
}

// A frame is opened only when the format has at least one of its controls, so no empty group boxes
// are drawn.
void TImportDlg::Visit(FormVisitor& v) {
  const unsigned o = OptionsOf(format);
  v.Label("Label1", "File: " + path);
  if (o & (kDelimiter | kIndividuals | kHeader | kNames | kLines)) {
    v.BeginFrame("GroupBox1", "Layout");
    if (o & kDelimiter) v.Combo("delimiter", "Delimiter", DelimiterItems(), delimiter);
    if (o & kIndividuals)
      v.Combo("individuals", "Individuals are the", {"rows", "columns"}, individuals);
    if (o & kLines) v.Edit("lines", "Lines per individual (1 or 2)", lines, EditKind::Digits, 1);
    if (o & kHeader)
      v.Check("header",
              format == ImportFormat::Structure ? "First row holds the marker names"
                                                : "First row holds names",
              header);
    if (o & kNames) v.Check("names", "First column holds names", names);
    v.EndFrame();
  }
  if (o & kCodes) {
    v.BeginFrame("GroupBox2", "Codes");
    v.Edit("presence", "Presence", presence);
    v.Edit("absence", "Absence", absence);
    v.Edit("missing", "Missing (separated by commas)", missing);
    v.EndFrame();
  }
  if (o & (kPopulation | kUnique)) {
    v.BeginFrame("GroupBox3", "Populations and names");
    if (o & kPopulation) {
      if (format == ImportFormat::Structure)
        v.Check("population", "Second column holds population numbers", population_column);
      else
        v.Edit("population", PopulationCaption(format), population);
    }
    if (o & kUnique) v.Check("unique-names", "Make names unique", unique_names);
    v.EndFrame();
  }
  if (o & kFilters) {
    v.BeginFrame("GroupBox4", "Leave out markers below");
    v.Edit("min-call-rate", "Call rate (0 to 1)", min_call_rate);
    v.Edit("min-reproducibility", "Reproducibility (0 to 1)", min_reproducibility);
    v.EndFrame();
  }
  // The lambda captures this, so every recomputation reads the fields as the visitor has last
  // written them.
  v.Preview("preview", "Preview", [this] { return Preview(); });
}

void TImportDlg::FillFrom(const ResolvedImportOptions& r) {
  // A delimiter that is not in the table falls back to index 0, the comma.
  const char* at = std::find(std::begin(kDelimiters), std::end(kDelimiters), r.delimiter);
  delimiter = at == std::end(kDelimiters) ? 0 : static_cast<int>(at - std::begin(kDelimiters));
  individuals = r.individuals_in_rows ? kRows : kColumns;
  header = r.header;
  names = r.names;
  // Structure keeps population as a yes/no tick and clears the text; other formats use the text
  // and ignore the tick.
  population_column = r.population == "yes";
  population = format == ImportFormat::Structure ? std::string() : r.population;
  presence = r.presence;
  absence = r.absence;
  missing = JoinCodes(r.missing);
  lines = std::to_string(r.lines);
  unique_names = r.unique_names;
  min_call_rate = ShareText(r.min_call_rate);
  min_reproducibility = ShareText(r.min_reproducibility);
}

// Builds into a local object and moves it out only when every check passes, so on error the
// caller's options stay untouched. Checks run in dialog order and return the first failure.
// Options outside the format keep ImportOptions' defaults.
std::string TImportDlg::ToOptions(ImportOptions& options) const {
  const unsigned o = OptionsOf(format);
  ImportOptions out;
  if (o & kDelimiter) {
    if (delimiter < 0 || delimiter >= static_cast<int>(std::size(kDelimiters)))
      return "Choose a delimiter";
    out.delimiter = kDelimiters[delimiter];
  }
  if (o & kIndividuals) out.individuals_in_rows = individuals != kColumns;
  if (o & kHeader) out.header = header;
  if (o & kNames) out.names = names;
  if (o & kPopulation) {
    if (format == ImportFormat::Structure) {
      out.population = population_column ? "yes" : "no";
    } else {
      // An empty report population row is accepted; only non-empty text must be a whole number
      // from 1.
      if (format == ImportFormat::Report && !population.empty() && !IsWholeNumber(population))
        return "Population row: a number from 1 is needed, not \"" + population + "\"";
      out.population = population;
    }
  }
  if (o & kCodes) {
    if (presence.empty()) return "The presence code is empty";
    if (absence.empty()) return "The absence code is empty";
    if (presence == absence) return "Presence and absence have the same code";
    out.presence = presence;
    out.absence = absence;
    // Empty text means no missing codes at all, rather than one empty code from SplitCodes.
    out.missing = missing.empty() ? std::vector<std::string>() : SplitCodes(missing);
  }
  if (o & kLines) {
    if (lines != "1" && lines != "2") return "Lines per individual: 1 or 2, not \"" + lines + "\"";
    out.lines = lines == "1" ? 1 : 2;
  }
  // Formats without kUnique, that is FSTAT, always get false.
  out.unique_names = (o & kUnique) && unique_names;
  if (o & kFilters) {
    double v = 0;
    if (!ParseShare(min_call_rate, v))
      return "Call rate: a number from 0 to 1 is needed, not \"" + min_call_rate + "\"";
    out.min_call_rate = v;
    if (!ParseShare(min_reproducibility, v))
      return "Reproducibility: a number from 0 to 1 is needed, not \"" + min_reproducibility + "\"";
    out.min_reproducibility = v;
  }
  options = std::move(out);
  return {};
}

PreviewContent TImportDlg::Preview() const {
  PreviewContent c;
  ImportOptions options;
  // A control error becomes the preview text and leaves the table empty.
  if (const std::string error = ToOptions(options); !error.empty()) {
    c.text = error;
    return c;
  }
  ImportPreview p;
  try {
    p = PreviewImport(format, path, options);
  } catch (const std::runtime_error& e) {  // a file that cannot be opened
    c.text = e.what();
    return c;
  }
  c.column_names = p.column_names;
  c.row_names = p.row_names;
  for (const auto& row : p.cells) {
    auto& out = c.cells.emplace_back();
    // Each cell is one character, widened to a one-character string for the preview table.
    for (char cell : row) out.emplace_back(1, cell);
  }
  c.text = std::to_string(p.individuals) + " individuals, " + std::to_string(p.loci) + " loci, " +
           std::to_string(p.groups) + " groups\n" +
           (p.problem ? "First problem: " + p.problem->message : std::string("No problem found"));
  return c;
}

// Checks the name first, then whether the format has it, then the form of the value. Only after
// all three does field carry the value as the control expects it.
std::string ImportOptionField(ImportFormat format, const std::string& name,
                              const std::string& value, std::string& field) {
  const auto* entry = std::find_if(std::begin(kOptionNames), std::end(kOptionNames),
                                   [&](const auto& e) { return name == e.first; });
  if (entry == std::end(kOptionNames)) return "unknown import option: " + name;
  if (!(OptionsOf(format) & entry->second))
    return "no option " + name + " for " + ImportFormatName(format);
  // Population is a tick only for Structure; for the other formats it is free text.
  const bool tick = name == "header" || name == "names" || name == "unique-names" ||
                    (name == "population" && format == ImportFormat::Structure);
  const std::string bad = "value of the wrong form for " + name + ": " + value;
  field = value;
  if (tick) {
    if (value != "yes" && value != "no") return bad;
    // A tick's "yes"/"no" becomes "true"/"false"; every other option's field is the value
    // unchanged.
    field = value == "yes" ? "true" : "false";
  } else if (name == "delimiter") {
    const auto& items = DelimiterItems();
    if (std::find(items.begin(), items.end(), value) == items.end()) return bad;
  } else if (name == "individuals") {
    if (value != "rows" && value != "columns") return bad;
  } else if (name == "lines") {
    if (value != "1" && value != "2") return bad;
  } else if (name == "population" && format == ImportFormat::Report) {
    if (!value.empty() && !IsWholeNumber(value)) return bad;
  } else if (name == "presence" || name == "absence") {
    if (value.empty()) return bad;
  } else if (name == "min-call-rate" || name == "min-reproducibility") {
    // v only serves the parse check; the share itself is read again from field when the dialog
    // runs.
    double v = 0;
    if (!ParseShare(value, v)) return bad;
  }
  return {};
}

}  // namespace velk
