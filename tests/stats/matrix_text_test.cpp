// The matrix rows as assembled in large buffers on several threads, against the plain writer of
// one string per value made with the printf form.
#include "stats/matrix_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "test_support.h"
#include "util/format.h"

namespace velk {
namespace {

// The lower triangle with its diagonal: row i holds i values, each in the printf form of width 11
// with 10 decimals, followed by a space, and each row ends with CR LF. When n = 0 the result is
// the empty string.
std::string PlainRows(const SimilarityMatrix& m) {
  std::string text;
  for (size_t i = 1; i <= m.n; ++i) {
    for (size_t j = 1; j <= i; ++j) text += RealToTextWDPrintf(m.At(i, j), 11, 10) + ' ';
    text += "\r\n";
  }
  return text;
}

SimilarityMatrix RandomMatrix(uint16_t n, std::mt19937_64& rng) {
  const long double special[] = {std::numeric_limits<long double>::quiet_NaN(),
                                 std::numeric_limits<long double>::infinity(),
                                 -std::numeric_limits<long double>::infinity(),
                                 -0.0L,
                                 -1.0L,
                                 1e25L,  // beyond the integer form: the printf form in the row
                                 -123456789012.5L,
                                 0.00000000005L};
  SimilarityMatrix m(n);
  // m.v holds every stored entry, so each one gets a value whatever the matrix's layout.
  for (long double& x : m.v) {
    // About one entry in 13 (r % 13 == 0) takes a special value chosen by the bits above 8. The
    // others are quotients of 0..1000 by 1..1000, taken from separate bit ranges of the same r;
    // for example 500 / 4 = 125.
    const uint64_t r = rng();
    if (r % 13 == 0)
      x = special[(r >> 8) % std::size(special)];
    else
      x = static_cast<long double>((r >> 8) % 1001) / (1 + (r >> 20) % 1000);
  }
  return m;
}

// Few distinct values, met again and again, with texts of every length around the field's: the
// texts the writer remembers must be the texts of those very values.
SimilarityMatrix RepeatingMatrix(uint16_t n, std::mt19937_64& rng) {
  const long double values[] = {0.25L,
                                1.0L / 3,
                                -1.5L,
                                10.5L,
                                -10.5L,
                                99.99999999995L,
                                -0.0L,
                                0.0L,
                                1e-30L,
                                -1e-30L,
                                0.00000000005L,
                                123.456L,
                                2.0L / 3,
                                1e20L,
                                std::numeric_limits<long double>::quiet_NaN(),
                                std::nextafter(0.25L, 1.0L)};
  SimilarityMatrix m(n);
  // Each of the 16 values has an equal chance, so every one recurs many times in the larger
  // matrices.
  for (long double& x : m.v) x = values[rng() % std::size(values)];
  return m;
}

// Every pairing of 1 to 3 threads with block sizes from 1 to 4 << 20 must give exactly the bytes
// of PlainRows. The sizes run from n = 0 up to 301, which holds 45,451 values.
TEST(MatrixText, SameBytesOnAnyThreadsAndBlocks) {
  const uint64_t seed = testing::TestSeed();
  std::mt19937_64 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (uint16_t n : {0, 1, 2, 7, 60, 301}) {
    for (int kind = 0; kind < 2; ++kind) {
      const SimilarityMatrix m = kind == 0 ? RandomMatrix(n, rng) : RepeatingMatrix(n, rng);
      const std::string plain = PlainRows(m);
      for (unsigned threads : {1u, 2u, 3u})
        for (size_t block : {size_t{1}, size_t{100}, size_t{5000}, size_t{4} << 20}) {
          std::ostringstream out;
          WriteMatrixRows(out, m, threads, block);
          ASSERT_EQ(out.str(), plain)
              << "n " << n << " kind " << kind << " threads " << threads << " block " << block;
        }
      std::string appended = "head";
      // Appending after existing text keeps that text in front. With 1 and n + 1 as bounds, the
      // appended part is every row.
      AppendMatrixRows(appended, m, 1, n + 1u);
      EXPECT_EQ(appended, "head" + plain);
    }
  }
}

// A stream that takes `room` bytes and then fails, like a full disk.
class FullAfter : public std::streambuf {
 public:
  // Keeps at most room bytes in text_ and then reports failure for everything after.
  explicit FullAfter(size_t room) : room_(room) {}
  const std::string& text() const { return text_; }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize count) override {
    // Takes only what is left of room; returning fewer than count makes the ostream set badbit.
    // text_ never grows past room_, so the subtraction cannot wrap.
    const size_t take = std::min(room_ - text_.size(), static_cast<size_t>(count));
    text_.append(s, take);
    return static_cast<std::streamsize>(take);
  }
  int_type overflow(int_type ch) override {
    // A single character fails once the room is used up, and so does an end-of-file passed in.
    if (traits_type::eq_int_type(ch, traits_type::eof()) || text_.size() >= room_)
      return traits_type::eof();
    text_ += traits_type::to_char_type(ch);
    return ch;
  }

 private:
  size_t room_;
  std::string text_;
};

TEST(MatrixText, AFailedWriteStopsTheWorkWithTheStreamBad) {
  // A fixed seed gives the same 301-row matrix on every run.
  std::mt19937_64 rng(5);
  const SimilarityMatrix m = RandomMatrix(301, rng);
  const std::string plain = PlainRows(m);
  for (unsigned threads : {1u, 2u, 3u}) {
    for (size_t room : {size_t{0}, size_t{777}, plain.size() / 2}) {
      FullAfter full(room);
      std::ostream out(&full);
      WriteMatrixRows(out, m, threads, 100);
      // With rooms of 0, 777 and half the text, the stream must end bad. The bytes that got in
      // must be the first room bytes of the plain text, so the pieces arrived in row order up to
      // the failure.
      EXPECT_TRUE(out.bad()) << "threads " << threads << " room " << room;
      EXPECT_EQ(full.text(), plain.substr(0, room)) << "threads " << threads << " room " << room;
    }
  }
}

}  // namespace
}  // namespace velk
