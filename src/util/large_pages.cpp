/*
 * Reads free-block counts from the kernel's buddy allocator text and uses them to decide whether
 * to ask madvise for large pages on a block. FreeLargeBlockBytes sums the bytes in free blocks of
 * order 9 and above; AdviseLargePages, under WhenFree, reads /proc/buddyinfo and advises only when
 * that sum covers the block twice.
 */
#include "util/large_pages.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velk {

size_t FreeLargeBlockBytes(std::string_view buddyinfo) {
  constexpr unsigned kLargeOrder = 9;  // 4 KiB << 9 = 2 MiB
  size_t total = 0;
  for (size_t start = 0; start < buddyinfo.size();) {
    const size_t end = std::min(buddyinfo.find('\n', start), buddyinfo.size());
    const std::string_view line = buddyinfo.substr(start, end - start);
    start = end + 1;
    // "Node 0, zone   Normal   2911   2756 ...": the counts follow the zone's name.
    const size_t zone = line.find("zone");
    if (zone == std::string_view::npos) continue;
    // Skips the spaces after "zone" and then the zone's name, leaving k on the space before the
    // first count.
    size_t k = line.find(' ', line.find_first_not_of(' ', zone + 4));
    for (unsigned order = 0; (k = line.find_first_not_of(' ', k)) != std::string_view::npos;
         ++order) {
      uint64_t count = 0;
      const auto [next, error] = std::from_chars(line.data() + k, line.data() + line.size(), count);
      k = static_cast<size_t>(next - line.data());
      // A malformed count, a count glued to other text, or more than 21 orders makes the whole
      // text unreadable, giving 0 rather than a partial sum.
      if (error != std::errc() || order > 20 || (k < line.size() && line[k] != ' ')) return 0;
      size_t bytes = 0;
      // Order 9 is 4096 << 9 = 2 MiB a block, so 3 free blocks there add 6 MiB; an overflow in the
      // product or the running sum also gives 0.
      if (order >= kLargeOrder && (__builtin_mul_overflow(count, size_t{4096} << order, &bytes) ||
                                   __builtin_add_overflow(total, bytes, &total)))
        return 0;
    }
  }
  return total;
}

bool AdviseLargePages(void* p, size_t bytes, LargePageRule rule) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (rule == LargePageRule::Never) return false;
  if (rule == LargePageRule::WhenFree) {
    std::ifstream in("/proc/buddyinfo");
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Halving the free sum, rather than doubling bytes, cannot overflow.
    if (FreeLargeBlockBytes(text) / 2 < bytes) return false;
  }
  return madvise(p, bytes, MADV_HUGEPAGE) == 0;
#else
  (void)p;
  (void)bytes;
  (void)rule;
  return false;
#endif
}

}  // namespace velk
