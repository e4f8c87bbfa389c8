/*
 * Reads a coordinates text into a name and two numbers per place, checks latitudes and longitudes,
 * and builds the pairwise distance triangle between places. ParseCoordinates cuts the text into
 * lines, takes the first non-blank line as the header that fixes the separator, splits each later
 * line with SplitFields, and stops at the first faulty line with a message naming it.
 * GeographicDistances reads places through order, so its triangle follows the positions in order
 * rather than the file's rows.
 */
#include "stats/popgen/coordinates.h"

#include <cmath>
#include <map>
#include <numbers>

#include "util/text.h"

namespace velk {

namespace {

// The fields of one line: sep-separated, each trimmed of blanks, "..." quotes removed ("" inside
// quotes stands for one ").
std::vector<std::string> SplitFields(const std::string& line, char sep) {
  std::vector<std::string> fields;
  std::string field;
  // was_quoted: once a closing quote is met, text up to the next separator is dropped and the
  // field is not trimmed, so  "a b" x, gives a b.
  bool quoted = false, was_quoted = false;
  for (size_t k = 0; k <= line.size(); ++k) {
    // Past the end a separator is pretended, so the last field is always pushed; an empty line
    // gives one empty field, and a trailing separator an empty last field.
    const char c = k < line.size() ? line[k] : sep;
    if (quoted) {
      if (c == '"' && k + 1 < line.size() && line[k + 1] == '"') {
        field += '"';
        ++k;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    // A quote opens a quoted field only when the field so far is blank; a"b keeps its quote as
    // text.
    if (c == '"' && !was_quoted && field.find_first_not_of(" \t") == std::string::npos) {
      field.clear();
      quoted = was_quoted = true;
    } else if (c == sep) {
      if (!was_quoted) {
        const size_t a = field.find_first_not_of(" \t");
        field =
            a == std::string::npos ? "" : field.substr(a, field.find_last_not_of(" \t") - a + 1);
      }
      fields.push_back(field);
      field.clear();
      was_quoted = false;
    } else if (!was_quoted) {
      field += c;
    }
  }
  return fields;
}

}  // namespace

CoordinatesRead ParseCoordinates(const std::string& text) {
  CoordinatesRead r;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  // Leading blank lines are skipped, so the header is the first line with any non-blank character.
  size_t header = 0;
  while (header < lines.size() && lines[header].find_first_not_of(" \t") == std::string::npos)
    ++header;
  if (header == lines.size()) {
    r.error = "The coordinates file is empty.";
    return r;
  }
  // Only the header decides the separator; a data line holding tabs in a comma file is split on
  // commas alone.
  const char sep = lines[header].find('\t') != std::string::npos ? '\t' : ',';
  Coordinates c;
  std::map<std::string, size_t> seen;
  for (size_t k = header + 1; k < lines.size(); ++k) {
    if (lines[k].find_first_not_of(" \t") == std::string::npos) continue;
    // k + 1 counts every line of the text from 1, blank ones included, to match what an editor
    // shows.
    const std::string where = "Line " + std::to_string(k + 1) + " of the coordinates file";
    const std::vector<std::string> f = SplitFields(lines[k], sep);
    if (f.size() < 3) {
      r.error = where + " has " + std::to_string(f.size()) +
                (f.size() == 1 ? " field" : " fields") +
                "; each line needs a name and two coordinates.";
      return r;
    }
    if (f[0].empty()) {
      r.error = where + " has no name.";
      return r;
    }
    const std::optional<double> first = TextToReal(f[1]), second = TextToReal(f[2]);
    if (!first || !second) {
      r.error =
          where + " has a coordinate that is not a number: \"" + (first ? f[2] : f[1]) + "\".";
      return r;
    }
    // The map is used only to catch a name given twice; the first occurrence stays in c.
    if (!seen.emplace(f[0], c.names.size()).second) {
      r.error = where + " names " + f[0] + " a second time.";
      return r;
    }
    c.names.push_back(f[0]);
    c.first.push_back(*first);
    c.second.push_back(*second);
  }
  if (c.names.empty()) {
    r.error = "The coordinates file has a header but no places.";
    return r;
  }
  r.coordinates = std::move(c);
  return r;
}

std::string FirstBadLatitudeLongitude(const Coordinates& c) {
  for (size_t k = 0; k < c.names.size(); ++k)
    if (std::fabs(c.first[k]) > 90 || std::fabs(c.second[k]) > 360) return c.names[k];
  return {};
}

PairTriangle GeographicDistances(const Coordinates& c, const std::vector<size_t>& order,
                                 GeoDistance kind, bool log1p) {
  const uint32_t n = static_cast<uint32_t>(order.size());
  PairTriangle d(n);
  // Degrees to radians, in long double like the rest of the sum.
  constexpr long double kRad = std::numbers::pi_v<long double> / 180;
  for (uint32_t i = 1; i < n; ++i)
    for (uint32_t j = 0; j < i; ++j) {
      const size_t a = order[i], b = order[j];
      long double v;
      if (kind == GeoDistance::Euclidean) {
        const long double dx = static_cast<long double>(c.first[a]) - c.first[b];
        const long double dy = static_cast<long double>(c.second[a]) - c.second[b];
        v = std::sqrt(dx * dx + dy * dy);
      } else {
        // Haversine: accurate for near and far places alike.
        const long double phi1 = c.first[a] * kRad, phi2 = c.first[b] * kRad;
        const long double s1 = std::sin((phi2 - phi1) / 2);
        const long double s2 =
            std::sin((static_cast<long double>(c.second[b]) - c.second[a]) * kRad / 2);
        const long double h = s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2;
        // Rounding can push h a little above 1 for nearly antipodal places; the clamp keeps asin
        // defined there.
        v = 2 * kEarthRadiusKm * std::asin(std::sqrt(std::min(1.0L, h)));
      }
      // The pair is stored at the positions i and j within order, not at the file rows a and b.
      d.v[PairTriangle::Index(i, j)] = log1p ? std::log1p(v) : v;
    }
  return d;
}

}  // namespace velk
