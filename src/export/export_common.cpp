#include "export/export_common.h"

namespace velk {

std::optional<std::string> IndivCells(const DataSet& d, unsigned i, const CellWords& words) {
  std::string s;
  for (unsigned l = 1; l <= d.LocusCount; ++l) {
    auto w = words.For(d.CellAt(i, l));
    if (!w) return std::nullopt;
    s += *w;
  }
  return s;
}

std::optional<std::string> LocusCells(const DataSet& d, unsigned l, const CellWords& words) {
  std::string s;
  for (unsigned i = 1; i <= d.IndivCount; ++i) {
    auto w = words.For(d.CellAt(i, l));
    if (!w) return std::nullopt;
    s += *w;
  }
  return s;
}

std::string DerivedFileName(const std::string& path, const std::string& suffix) {
  // Only "/" separates folders here; the file name is what follows the last one.
  const size_t name_start = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < name_start) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

}  // namespace velk
