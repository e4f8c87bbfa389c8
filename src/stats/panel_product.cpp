#include "stats/panel_product.h"

namespace velk {

namespace {

// Eight doubles, loaded from any address; on older processors the compiler splits it up.
typedef double Lanes __attribute__((vector_size(64), aligned(8)));

// Always inlined: each build of the kernel below then compiles them for its own instruction set.
// A call would pass the vector in registers that differ between those builds.
#define VELK_INLINE inline __attribute__((always_inline))

VELK_INLINE Lanes Load(const double* p) {
  Lanes v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
VELK_INLINE void Store(double* p, Lanes v) { __builtin_memcpy(p, &v, sizeof v); }

// Row i alone: entries j < i both ways, then the diagonal.
VELK_INLINE void OneRow(const double* b, const double* x, double* y, size_t i) {
  const double* row = b + i * (i + 1) / 2;
  const Lanes xl = Load(x + i * kPanelWidth), xh = Load(x + i * kPanelWidth + 8);
  Lanes lo{}, hi{};
  for (size_t j = 0; j < i; ++j) {
    double* yj = y + j * kPanelWidth;
    lo += row[j] * Load(x + j * kPanelWidth);
    hi += row[j] * Load(x + j * kPanelWidth + 8);
    Store(yj, Load(yj) + row[j] * xl);
    Store(yj + 8, Load(yj + 8) + row[j] * xh);
  }
  double* yi = y + i * kPanelWidth;
  Store(yi, Load(yi) + lo + row[i] * xl);
  Store(yi + 8, Load(yi + 8) + hi + row[i] * xh);
}

}  // namespace

// One build per instruction set, picked when the program loads, so newer processors get their
// wide registers and older ones still run it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
void LowerPanelProduct(const double* b, const double* x, double* y, size_t first, size_t last) {
  static_assert(kPanelWidth == 16);
  size_t i = first;
  // Four rows at a time over the columns left of them: each row of x and y, loaded once, serves
  // four rows of b. The small triangle the four rows leave goes row by row.
  for (; i + 4 <= last; i += 4) {
    const double* r0 = b + i * (i + 1) / 2;
    const double* r1 = r0 + i + 1;
    const double* r2 = r1 + i + 2;
    const double* r3 = r2 + i + 3;
    const double* xi = x + i * kPanelWidth;
    const Lanes x0l = Load(xi), x0h = Load(xi + 8), x1l = Load(xi + 16), x1h = Load(xi + 24);
    const Lanes x2l = Load(xi + 32), x2h = Load(xi + 40), x3l = Load(xi + 48), x3h = Load(xi + 56);
    Lanes a0{}, a1{}, b0{}, b1{}, c0{}, c1{}, d0{}, d1{};
    for (size_t j = 0; j < i; ++j) {
      const Lanes lo = Load(x + j * kPanelWidth), hi = Load(x + j * kPanelWidth + 8);
      const double e0 = r0[j], e1 = r1[j], e2 = r2[j], e3 = r3[j];
      a0 += e0 * lo;
      a1 += e0 * hi;
      b0 += e1 * lo;
      b1 += e1 * hi;
      c0 += e2 * lo;
      c1 += e2 * hi;
      d0 += e3 * lo;
      d1 += e3 * hi;
      double* yj = y + j * kPanelWidth;
      Store(yj, Load(yj) + e0 * x0l + e1 * x1l + e2 * x2l + e3 * x3l);
      Store(yj + 8, Load(yj + 8) + e0 * x0h + e1 * x1h + e2 * x2h + e3 * x3h);
    }
    double* yi = y + i * kPanelWidth;
    Store(yi, Load(yi) + a0);
    Store(yi + 8, Load(yi + 8) + a1);
    Store(yi + 16, Load(yi + 16) + b0);
    Store(yi + 24, Load(yi + 24) + b1);
    Store(yi + 32, Load(yi + 32) + c0);
    Store(yi + 40, Load(yi + 40) + c1);
    Store(yi + 48, Load(yi + 48) + d0);
    Store(yi + 56, Load(yi + 56) + d1);
    // The entries among the four rows themselves (columns i .. i + 3).
    for (size_t r = 0; r < 4; ++r) {
      const double* row = b + (i + r) * (i + r + 1) / 2;
      const Lanes xl = Load(xi + r * kPanelWidth), xh = Load(xi + r * kPanelWidth + 8);
      double* yr = y + (i + r) * kPanelWidth;
      for (size_t c = 0; c < r; ++c) {
        const double e = row[i + c];
        double* yc = y + (i + c) * kPanelWidth;
        Store(yr, Load(yr) + e * Load(xi + c * kPanelWidth));
        Store(yr + 8, Load(yr + 8) + e * Load(xi + c * kPanelWidth + 8));
        Store(yc, Load(yc) + e * xl);
        Store(yc + 8, Load(yc + 8) + e * xh);
      }
      Store(yr, Load(yr) + row[i + r] * xl);
      Store(yr + 8, Load(yr + 8) + row[i + r] * xh);
    }
  }
  for (; i < last; ++i) OneRow(b, x, y, i);
}

}  // namespace velk
