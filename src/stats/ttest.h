// The t-test between two Shannon indexes: the statistic, its Welch-style degrees of freedom from
// the two variances and group sizes, and the two-sided p-value of Student's t distribution.
#pragma once

#include <cstdint>

namespace velk {

// (Ia - Ib) / sqrt(va + vb). Both variances 0 gives NaN or an infinity: see TUndefined.
long double TStatistic(long double Ia, long double Ib, long double va, long double vb);

// e = (va + vb)^2 / (va^2 / Na + vb^2 / Nb), rounded up when it has a fraction, at most 65535.
// Both variances 0 (e = 0/0) gives 0: see TUndefined.
uint16_t TDegrees(uint32_t Na, uint32_t Nb, long double va, long double vb);

// True when the statistic and its degrees of freedom are 0/0 (both variances 0).
inline bool TUndefined(long double va, long double vb) { return va == 0 && vb == 0; }

struct TwoSided {
  long double p = 0;
  int error = 0;  // -1: domain error (df < 1), p is then 0
};

// P(|T| > |t|) for Student's t with df degrees of freedom: the regularized incomplete beta
// I_x(df / 2, 1 / 2) with x = df / (df + t^2).
TwoSided TwoSidedP(uint32_t df, long double t);

}  // namespace velk
