// The vector quotient writers against the x87 division they stand in for: every pair of small
// sums, random large ones, and the ends of a run (partial lines, any alignment, cached or
// streamed stores).
#include "stats/quotients.h"

#include <gtest/gtest.h>

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

#if defined(__x86_64__)

namespace velk {
namespace {

struct Writer {
  const char* name;
  bool supported;
  QuotientWriter write;
};

std::vector<Writer> Writers() {
  return {{"fma", QuotientsFmaSupported(), WriteQuotientsFma},
          {"avx512", QuotientsAvx512Supported(), WriteQuotientsAvx512}};
}

// The reference entry: the quotient as the x87 rounds it, then six zero bytes.
struct Entry {
  unsigned char bytes[16] = {};
};
__attribute__((noinline)) Entry Expected(const QuotientForm& f, uint32_t x, uint32_t y) {
  const int64_t n = int64_t{f.nx} * x + int64_t{f.ny} * y + f.nc;
  const int64_t d = int64_t{f.dx} * x + int64_t{f.dy} * y + f.dc;
  const long double q =
      n == 0 && f.zero_by_zero ? 0.0L : static_cast<long double>(n) / static_cast<long double>(d);
  Entry e;
  std::memcpy(e.bytes, &q, 10);
  return e;
}

std::string Hex(const void* p) {
  std::string s;
  const auto* b = static_cast<const unsigned char*>(p);
  for (int i = 15; i >= 0; --i)
    s += "0123456789abcdef"[b[i] >> 4], s += "0123456789abcdef"[b[i] & 15];
  return s;
}

// The forms the similarity fills use (x and y as the pair walk gives them).
struct NamedForm {
  const char* name;
  QuotientForm form;
  uint32_t loci;  // the forms of the maximum similarities hold x and y to at most this
};
const NamedForm kForms[] = {
    {"x / (x + y), 0 / 0 = 0", {1, 0, 0, 1, 1, 0, true}, 0},
    {"x / (x + y)", {1, 0, 0, 1, 1, 0, false}, 0},
    {"2x / (2x + y)", {2, 0, 0, 2, 1, 0, false}, 0},
    {"(L - x) / (L - x + y)", {-1, 0, 1500, -1, 1, 1500, false}, 1500},
    {"2(L - x) / (2(L - x) + y)", {-2, 0, 131070, -2, 1, 131070, false}, 65535},
    {"(L - y) / L", {0, -1, 65535, 0, 0, 65535, false}, 65535},
};

void ExpectWritten(const Writer& w, const NamedForm& f, const std::vector<uint32_t>& x,
                   const std::vector<uint32_t>& y) {
  std::vector<long double> out(x.size());
  w.write(f.form, x.data(), y.data(), static_cast<uint32_t>(x.size()), out.data(), false);
  int shown = 0;
  for (size_t k = 0; k < x.size(); ++k) {
    const Entry e = Expected(f.form, x[k], y[k]);
    if (std::memcmp(e.bytes, &out[k], 16) != 0 && shown++ < 5)
      ADD_FAILURE() << w.name << " " << f.name << " x " << x[k] << " y " << y[k] << ": "
                    << Hex(&out[k]) << " instead of " << Hex(e.bytes);
  }
}

// One test a writer; a writer this processor cannot run is skipped.
class VectorQuotients : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override {
    if (!GetParam().supported)
      GTEST_SKIP() << "the " << GetParam().name
                   << " quotients: this processor lacks their instructions";
  }
};

std::string WriterName(const ::testing::TestParamInfo<Writer>& info) { return info.param.name; }

TEST_P(VectorQuotients, EverySmallPairAndRandomLargeOnesAsTheX87Divides) {
  const Writer& w = GetParam();
  for (const NamedForm& f : kForms) {
    // Every pair of sums below 2^10 (within the loci for the maximum forms): zeros, ties of
    // numerator and denominator, every power-of-two quotient.
    std::vector<uint32_t> x, y;
    for (uint32_t a = 0; a < 1024; ++a)
      for (uint32_t b = 0; b < 1024; ++b) {
        x.push_back(f.loci == 0 ? a : f.loci - a);  // near L, so n and d start from 0
        y.push_back(b);
      }
    // The corners of the maximum forms' square.
    for (uint32_t a : {0u, f.loci})
      for (uint32_t b : {0u, f.loci}) x.push_back(a), y.push_back(b);
    ExpectWritten(w, f, x, y);
    // Sums up to the 65535 loci a data set holds.
    std::mt19937_64 gen(testing::TestSeed());
    x.clear(), y.clear();
    for (int k = 0; k < 300000; ++k) {
      const uint32_t limit = f.loci == 0 ? 65535 : f.loci;
      x.push_back(static_cast<uint32_t>(gen() % (limit + 1)));
      y.push_back(static_cast<uint32_t>(gen() % (limit + 1)));
    }
    ExpectWritten(w, f, x, y);
  }
}

// Runs of 0 to 19 entries at each 16-byte offset within a line: the entries in the run are
// written, those around it are not.
TEST_P(VectorQuotients, RunsOfAnyLengthAndAlignmentTouchOnlyTheirEntries) {
  const QuotientForm form{1, 0, 0, 1, 1, 0, false};
  std::vector<uint32_t> x(19), y(19);
  for (uint32_t k = 0; k < 19; ++k) x[k] = k, y[k] = 3 * k % 7;  // 0 / 0 at k = 0
  const Writer& w = GetParam();
  for (bool stream : {false, true})
    for (uint32_t offset = 0; offset < 4; ++offset)
      for (uint32_t count = 0; count < 19; ++count) {
        alignas(64) long double buffer[28];
        std::memset(buffer, 0xa5, sizeof buffer);
        w.write(form, x.data(), y.data(), count, buffer + 4 + offset, stream);
        if (stream) _mm_sfence();
        for (uint32_t k = 0; k < 28; ++k) {
          const bool inside = k >= 4 + offset && k < 4 + offset + count;
          Entry e;
          if (inside)
            e = Expected(form, x[k - 4 - offset], y[k - 4 - offset]);
          else
            std::memset(e.bytes, 0xa5, 16);
          ASSERT_EQ(std::memcmp(e.bytes, &buffer[k], 16), 0)
              << w.name << (stream ? " streamed" : " cached") << " offset " << offset << " count "
              << count << " entry " << k << ": " << Hex(&buffer[k]);
        }
      }
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, VectorQuotients, ::testing::ValuesIn(Writers()), WriterName);

}  // namespace
}  // namespace velk

#endif
