// Places of individuals or populations from a coordinates file, and the geographic distances
// between them: great-circle distances on a sphere of radius 6371 km, or Euclidean.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stats/popgen/mantel.h"

namespace velk {

// One row per place: a name, then latitude and longitude in decimal degrees (or x and y).
struct Coordinates {
  std::vector<std::string> names;
  std::vector<double> first, second;  // latitude and longitude, or x and y
};

struct CoordinatesRead {
  std::optional<Coordinates> coordinates;
  std::string error;  // when coordinates is empty: what is wrong, and on which line
};

// A CSV or TSV text (the separator is a tab when the header line holds one, a comma otherwise):
// a header row, then name, first and second coordinate per line. Fields may be double-quoted;
// blank lines are skipped; line ends CR LF or LF. A name given twice, a line with fewer than three
// fields or a coordinate that is not a number is an error.
CoordinatesRead ParseCoordinates(const std::string& text);

enum class GeoDistance { GreatCircle, Euclidean };

// Latitude within [-90, 90] and longitude within [-360, 360], as great-circle distances need:
// the name of the first place outside, or empty.
std::string FirstBadLatitudeLongitude(const Coordinates& c);

constexpr long double kEarthRadiusKm = 6371;

// The distances between the places at rows order[0], order[1], ... of c; log1p: log(1 + d).
PairTriangle GeographicDistances(const Coordinates& c, const std::vector<size_t>& order,
                                 GeoDistance kind, bool log1p);

}  // namespace velk
