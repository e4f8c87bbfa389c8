// The free memory in large blocks, read from the system's table of free blocks by size.
#include "util/large_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace velk {
namespace {

TEST(FreeLargeBlockBytes, CountsBlocksOfTwoMiBAndMoreInEveryZone) {
  constexpr size_t kMiB = size_t{1} << 20;
  struct Case {
    const char* text;
    size_t bytes;
  };
  const Case cases[] = {
      // Orders 9 (2 MiB) and 10 (4 MiB) count; smaller blocks do not.
      {"Node 0, zone   Normal   2911   2756   4124   4097   2401   1536    710     57     28    "
       "228   1011 \n",
       228 * 2 * kMiB + 1011 * 4 * kMiB},
      // Several zones and nodes add up.
      {"Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      "
       "1      3 \n"
       "Node 0, zone    DMA32      3      4      3      2      4      3      2      1      1      "
       "2    753 \n"
       "Node 1, zone   Normal      0      0      0      0      0      0      0      0      0      "
       "5      0\n",
       (1 + 2 + 5) * 2 * kMiB + (3 + 753) * 4 * kMiB},
      // A system with larger orders counts them too.
      {"Node 0, zone Normal 0 0 0 0 0 0 0 0 0 0 0 1\n", 8 * kMiB},
      // Nothing free in large blocks, or too few orders to reach them.
      {"Node 0, zone   Normal   100 200 300 0 0 0 0 0 0 0 0\n", 0},
      {"Node 0, zone   Normal   100 200\n", 0},
      // Text that is not the table: nothing is assumed free.
      {"", 0},
      {"garbage\n", 0},
      {"Node 0, zone   Normal   1 2 x 4 5 6 7 8 9 10 11\n", 0},
      {"Node 0, zone   Normal   1 2 3 4 5 6 7 8 9 99999999999999999999999 11\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeLargeBlockBytes(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace velk
