// The importers' entry points: format names, choosing the reader, the preview.
#include "core/import/import.h"

#include <new>

#include "core/import/import_common.h"

namespace velk {

using namespace import_detail;

namespace {

struct FormatEntry {
  ImportFormat format;
  const char* name;
};
// Both lookups scan this table, so a format without an entry has the name "" and cannot be chosen
// by name.
constexpr FormatEntry kFormats[] = {{ImportFormat::Table, "csv"},
                                    {ImportFormat::Report, "report"},
                                    {ImportFormat::GenAlEx, "genalex"},
                                    {ImportFormat::Structure, "structure"},
                                    {ImportFormat::Fstat, "fstat"}};

}  // namespace

const char* ImportFormatName(ImportFormat f) {
  for (const auto& e : kFormats)
    if (e.format == f) return e.name;
  return "";
}

std::optional<ImportFormat> ImportFormatFromName(const std::string& name) {
  // Matching ignores ASCII case, so "CSV" and "Csv" both select Table.
  for (const auto& e : kFormats)
    if (EqualNoCase(name, e.name)) return e.format;
  return std::nullopt;
}

ResolvedImportOptions ResolveImport(ImportFormat format, const std::string& path,
                                    const ImportOptions& options) {
  switch (format) {
    case ImportFormat::Table:
      return ResolveTable(path, options);
    case ImportFormat::Report:
      return ResolveReport(path, options);
    case ImportFormat::GenAlEx:
      return ResolveGenAlEx(path, options);
    case ImportFormat::Structure:
      return ResolveStructure(path, options);
    case ImportFormat::Fstat:
      return ResolveFstat(path, options);
  }
  // Reached only for a value outside the enumerators. It gives the chosen options with defaults
  // and nothing detected from the file.
  return CommonOptions(options);
}

std::optional<ImportedData> ImportFile(ImportFormat format, const std::string& path,
                                       const ImportOptions& options, ImportProblem& problem) {
  // The problem is reset so that a successful read leaves no earlier problem behind.
  problem = ImportProblem();
  try {
    // Options are resolved inside the try, so failures while detecting them are also reported
    // through problem.
    const ResolvedImportOptions o = ResolveImport(format, path, options);
    switch (format) {
      case ImportFormat::Table:
        return ReadTable(path, o);
      case ImportFormat::Report:
        return ReadReport(path, o);
      case ImportFormat::GenAlEx:
        return ReadGenAlEx(path, o);
      case ImportFormat::Structure:
        return ReadStructure(path, o);
      case ImportFormat::Fstat:
        return ReadFstat(path, o);
    }
  } catch (const ImportError& e) {
    problem = e.problem;
  } catch (const std::bad_alloc&) {
    // Running out of memory names only the file; line and column stay 0.
    problem.file = path;
    problem.message = path + ": not enough memory to read the file";
  }
  return std::nullopt;
}

ImportPreview PreviewImport(ImportFormat format, const std::string& path,
                            const ImportOptions& options, size_t rows, size_t columns) {
  ImportPreview p;
  p.options = ResolveImport(format, path, options);
  ImportProblem problem;
  // The whole file is read, so the counts cover all of it even though only a corner is shown.
  const auto data = ImportFile(format, path, options, problem);
  if (!data) {
    p.problem = problem;
    return p;
  }
  p.individuals = data->indiv_count;
  p.loci = data->locus_count;
  p.groups = data->populations.size();
  const size_t shown_rows = std::min<size_t>(rows, data->indiv_count);
  const size_t shown_cols = std::min<size_t>(columns, data->locus_count);
  p.row_names.assign(data->indiv_labels.begin(), data->indiv_labels.begin() + shown_rows);
  p.column_names.assign(data->locus_labels.begin(), data->locus_labels.begin() + shown_cols);
  p.cells.assign(shown_rows, std::vector<char>(shown_cols));
  for (size_t i = 0; i < shown_rows; ++i)
    for (size_t l = 0; l < shown_cols; ++l) {
      // Cells are stored locus by locus. With indiv_count 5, individual 2 at locus 3 (both from 0)
      // lies at 3 * 5 + 2 = 17.
      const uint8_t c = data->cells[l * data->indiv_count + i];
      // A missing code 9, or any other value, is shown as '?'.
      p.cells[i][l] = c == 1 ? '1' : c == 0 ? '0' : '?';
    }
  return p;
}

}  // namespace velk
