// One importer fed the fuzzer's bytes. An input that starts with 0xFE carries option flags in its
// next byte (1 individuals in columns, 2 no header, 4 no names, 8 unique names, 16 population
// "2", 32 two lines an individual); any other input is a file read with the options detected, so
// plain files of the format serve as seeds. Properties: a read gives a consistent data set (cells
// of 1, 0 or 9, one label a row and column, labels of at most 20 characters and unique, groups of
// known members) or a problem whose message starts with the file's name; the readers that take
// a block size give the same result with tiny blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "core/import/import.h"
#include "core/import/import_common.h"
#include "fuzz_input.h"

namespace velk::fuzz {

inline ImportOptions ImportOptionsOf(std::string& bytes) {
  ImportOptions o;
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFE) return o;
  const unsigned flags = static_cast<unsigned char>(bytes[1]);
  if (flags & 1) o.individuals_in_rows = false;
  if (flags & 2) o.header = false;
  if (flags & 4) o.names = false;
  o.unique_names = flags & 8;
  if (flags & 16) o.population = "2";
  if (flags & 32) o.lines = 2;
  bytes.erase(0, 2);
  return o;
}

inline void CheckImported(const ImportedData& d) {
  if (d.cells.size() != size_t{d.indiv_count} * d.locus_count) std::abort();
  for (uint8_t c : d.cells)
    if (c != 0 && c != 1 && c != 9) std::abort();
  if (d.indiv_labels.size() != d.indiv_count || d.locus_labels.size() != d.locus_count)
    std::abort();
  for (const LabelList* list : {&d.indiv_labels, &d.locus_labels}) {
    std::set<std::string> seen;
    for (const auto& l : *list)
      if (l.size() > kLabelMax || !seen.insert(l).second) std::abort();
  }
  const std::set<std::string> indivs(d.indiv_labels.begin(), d.indiv_labels.end());
  for (const auto& [name, members] : d.populations) {
    if (name.empty() || members.empty()) std::abort();
    for (const auto& m : members)
      if (!indivs.count(m)) std::abort();
  }
}

inline bool SameImport(const ImportedData& a, const ImportedData& b) {
  return a.indiv_count == b.indiv_count && a.locus_count == b.locus_count && a.cells == b.cells &&
         a.indiv_labels == b.indiv_labels && a.locus_labels == b.locus_labels &&
         a.populations == b.populations && a.notes == b.notes;
}

inline int FuzzImport(ImportFormat format, const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const ImportOptions o = ImportOptionsOf(bytes);
  WriteInput(bytes);
  ImportProblem problem;
  const auto d = ImportFile(format, InputPath(), o, problem);
  if (d) {
    CheckImported(*d);
  } else if (problem.message.rfind(InputPath(), 0) != 0) {
    std::abort();
  }
  if (format != ImportFormat::Table && format != ImportFormat::Report) return 0;
  // The same read in tiny blocks.
  const ResolvedImportOptions r = ResolveImport(format, InputPath(), o);
  const size_t block = 1 + size % 7;
  try {
    const ImportedData small = format == ImportFormat::Table
                                   ? import_detail::ReadTable(InputPath(), r, block)
                                   : import_detail::ReadReport(InputPath(), r, block);
    if (!d || !SameImport(*d, small)) std::abort();
  } catch (const import_detail::ImportError& e) {
    if (d || e.problem.message != problem.message) std::abort();
  }
  return 0;
}

}  // namespace velk::fuzz
