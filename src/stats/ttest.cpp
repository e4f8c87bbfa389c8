#include "stats/ttest.h"

#include <boost/math/special_functions/beta.hpp>
#include <cmath>

namespace velk {

long double TStatistic(long double Ia, long double Ib, long double va, long double vb) {
  return (Ia - Ib) / std::sqrt(va + vb);
}

uint16_t TDegrees(uint32_t Na, uint32_t Nb, long double va, long double vb) {
  if (TUndefined(va, vb)) return 0;
  const long double sum = va + vb;
  const long double e = sum * sum / (va * va / Na + vb * vb / Nb);
  if (!(e < 65535.0L)) return 65535;
  return static_cast<uint16_t>(std::ceil(e));
}

TwoSided TwoSidedP(uint32_t df, long double t) {
  if (df < 1) return {0, -1};
  if (std::isnan(t)) return {t, 0};
  if (std::isinf(t)) return {0, 0};
  const double d = static_cast<double>(df);
  const double t2 = static_cast<double>(t * t);
  // I_x(a, b) with x near 1 loses digits in 1 - x; the complement of I_{1-x}(b, a) keeps them
  // when t^2 is small next to df.
  const double x = d / (d + t2);
  const double one_minus_x = t2 / (d + t2);
  const double p =
      x < 0.5 ? boost::math::ibeta(d / 2, 0.5, x) : boost::math::ibetac(0.5, d / 2, one_minus_x);
  return {p, 0};
}

}  // namespace velk
