// The plain reading of a marker report (the whole text in memory, a string per field), to hold
// the fast importer to, and a maker of random reports for both the tests and the benchmark.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/import/import.h"

namespace velk::testing {

// ok stays false unless ReferenceReport reaches its end. On a failure, data keeps whatever was
// filled in before the stop.
struct ReferenceReportResult {
  bool ok = false;
  ImportedData data;
};

inline std::string ReferenceTrim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// Reports without quotes; cells 1, 0 and "-", "", "?", "NA" for missing.
inline ReferenceReportResult ReferenceReport(std::string text, char delim = ',',
                                             int population_row = 0, double min_call = 0,
                                             double min_rep = 0) {
  ReferenceReportResult r;
  // A UTF-8 byte order mark at the very start is dropped.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::string cur;
  // open marks characters seen since the last line end, so trailing text without a line end is
  // kept and a final line end adds no empty line.
  bool open = false;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n' || text[k] == '\r') {
      lines.push_back(cur);
      cur.clear();
      open = false;
      if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    } else {
      cur += text[k];
      open = true;
    }
  }
  if (open) lines.push_back(cur);
  std::vector<std::vector<std::string>> rows;
  // Lines of only spaces and tabs are skipped. Fields are split on delim with no quoting and each
  // is trimmed, so "a, ,b" gives {"a", "", "b"}.
  for (const auto& line : lines) {
    if (ReferenceTrim(line).empty()) continue;
    std::vector<std::string> fields;
    std::string f;
    for (char c : line) {
      if (c == delim) {
        fields.push_back(ReferenceTrim(f));
        f.clear();
      } else {
        f += c;
      }
    }
    fields.push_back(ReferenceTrim(f));
    rows.push_back(fields);
  }
  // Leading rows that start with "*" are metadata rows. stars is the run of "*" fields in the last
  // of them and gives the number of metadata columns. population_row counts these rows from 1, so
  // 0 picks none.
  size_t k = 0, stars = 0;
  std::vector<std::string> pops;
  int star_row = 0;
  while (k < rows.size() && rows[k][0] == "*") {
    size_t s = 0;
    while (s < rows[k].size() && rows[k][s] == "*") ++s;
    stars = s;
    if (++star_row == population_row) pops.assign(rows[k].begin() + s, rows[k].end());
    ++k;
  }
  // Fails when there are no star rows or when nothing follows them.
  if (k == rows.size() || stars == 0) return r;
  const auto& header = rows[k++];
  // SIZE_MAX marks a missing column; each index is read only when its threshold is above zero.
  size_t call = SIZE_MAX, rep = SIZE_MAX;
  for (size_t c = 0; c < header.size(); ++c) {
    if (header[c] == "CallRate") call = c;
    if (header[c] == "Reproducibility") rep = c;
  }
  const size_t n = header.size() - stars;
  for (size_t c = stars; c < header.size(); ++c)
    r.data.indiv_labels.push_back(header[c].substr(0, 20));
  uint64_t out_call = 0, out_rep = 0;
  for (; k < rows.size(); ++k) {
    const auto& row = rows[k];
    if (row.size() != header.size()) return r;
    // Call rate is tested first, so a row below both thresholds counts only under out_call, and
    // its cells are never read.
    if (min_call > 0 && std::stod(row[call]) < min_call) {
      ++out_call;
      continue;
    }
    if (min_rep > 0 && std::stod(row[rep]) < min_rep) {
      ++out_rep;
      continue;
    }
    r.data.locus_labels.push_back(row[0].substr(0, 20));
    // Cells go locus by locus, with individuals in header order. Any value outside the listed ones
    // fails the whole report.
    for (size_t c = stars; c < row.size(); ++c) {
      const std::string& v = row[c];
      if (v == "1")
        r.data.cells.push_back(1);
      else if (v == "0")
        r.data.cells.push_back(0);
      else if (v == "-" || v == "" || v == "?" || v == "NA")
        r.data.cells.push_back(9);
      else
        return r;
    }
  }
  r.data.indiv_count = static_cast<uint32_t>(n);
  r.data.locus_count = static_cast<uint32_t>(r.data.locus_labels.size());
  std::unordered_map<std::string, size_t> index;
  // Populations appear in order of first naming, each listing its individuals in column order, and
  // empty names are skipped. Example: {"P0","P0","","P1"} gives P0 with the first two labels and
  // P1 with the fourth.
  for (size_t i = 0; i < pops.size(); ++i) {
    if (pops[i].empty()) continue;
    auto [it, fresh] = index.emplace(pops[i], r.data.populations.size());
    if (fresh) r.data.populations.push_back({pops[i], {}});
    r.data.populations[it->second].second.push_back(r.data.indiv_labels[i]);
  }
  (void)out_call;
  (void)out_rep;
  r.ok = true;
  return r;
}

// A report of `samples` x `markers` shaped as the services deliver them: four "*" rows (the
// fourth names populations), the header, then marker rows with 1, 0 and "-".
inline std::string MakeReport(std::mt19937_64& rng, size_t samples, size_t markers,
                              double missing = 0.03, const char* eol = "\n") {
  std::string s;
  const char* meta[] = {"CloneID", "AlleleSequence", "CallRate",       "OneRatio",
                        "PIC",     "AvgReadDepth",   "Reproducibility"};
  for (int star = 0; star < 4; ++star) {
    for (int m = 0; m < 7; ++m) s += "*,";
    for (size_t j = 0; j < samples; ++j) {
      // The population name is P followed by j * 7 / (samples + 1), which always lies from 0 to 6.
      // With 10 samples, columns 0 and 9 get P0 and P5.
      if (star == 3) s += 'P';
      s += std::to_string(star == 3 ? j * 7 / (samples + 1) : star * 100 + j % 12);
      s += j + 1 < samples ? "," : eol;
    }
  }
  for (const char* m : meta) s += std::string(m) + ",";
  for (size_t j = 0; j < samples; ++j) {
    s += 'S';
    s += std::to_string(j + 1);
    s += j + 1 < samples ? "," : eol;
  }
  std::uniform_real_distribution<double> u(0, 1);
  std::string cells;
  for (size_t i = 0; i < markers; ++i) {
    cells.clear();
    // p is this marker's chance of a 1 among called cells. Each cell is missing with chance
    // missing, and the second draw is made only when it is not, because ?: evaluates one branch.
    const double p = u(rng);
    size_t called = 0;
    for (size_t j = 0; j < samples; ++j) {
      const double x = u(rng);
      char c = x < missing ? '-' : u(rng) < p ? '1' : '0';
      called += c != '-';
      cells += c;
      if (j + 1 < samples) cells += ',';
    }
    char head[128];
    // The seven metadata fields in header order: id 100000 + i, a fixed sequence, the actual call
    // rate, p as OneRatio, two constants and a reproducibility in [0.9, 1]. The trailing comma
    // leads into the cells.
    std::snprintf(head, sizeof head, "%zu,ACGTACGTACGTACGTACGT,%.3f,%.3f,0.300,12.5,%.3f,",
                  100000 + i, static_cast<double>(called) / samples, p, 0.9 + 0.1 * u(rng));
    s += head + cells + eol;
  }
  return s;
}

}  // namespace velk::testing
