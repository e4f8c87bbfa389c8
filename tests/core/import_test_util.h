// What the importer tests share: reading a text through a scratch file, and the result shown as
// one string of '1', '0', '?' per individual.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/import/import.h"
#include "test_support.h"

namespace velk::testing {

struct ImportOutcome {
  std::optional<ImportedData> data;
  ImportProblem problem;
  std::string path;
};

inline ImportOutcome ImportText(ImportFormat format, const std::string& text,
                                const ImportOptions& options = {},
                                const std::string& name = "input.txt") {
  static ScratchDir dir;
  ImportOutcome out;
  out.path = dir.File(name);
  WriteFile(out.path, text);
  out.data = ImportFile(format, out.path, options, out.problem);
  return out;
}

// Individual by individual, its cells over the loci as '1', '0', '?' (or '#' for a bad code).
inline std::vector<std::string> IndivRows(const ImportedData& d) {
  std::vector<std::string> rows(d.indiv_count, std::string(d.locus_count, ' '));
  if (d.cells.size() != size_t{d.indiv_count} * d.locus_count) {
    ADD_FAILURE() << "cells hold " << d.cells.size() << " bytes for " << d.indiv_count << " x "
                  << d.locus_count;
    return rows;
  }
  for (size_t l = 0; l < d.locus_count; ++l)
    for (size_t i = 0; i < d.indiv_count; ++i) {
      const uint8_t c = d.cells[l * d.indiv_count + i];
      rows[i][l] = c == 1 ? '1' : c == 0 ? '0' : c == 9 ? '?' : '#';
    }
  return rows;
}

using Populations = std::vector<std::pair<std::string, std::vector<std::string>>>;

}  // namespace velk::testing
