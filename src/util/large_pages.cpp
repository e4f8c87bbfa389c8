#include "util/large_pages.h"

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
  size_t line_start = 0;
  while (line_start < buddyinfo.size()) {
    size_t line_end = buddyinfo.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = buddyinfo.size();
    std::string_view line = buddyinfo.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    // "Node 0, zone   Normal   2911   2756 ...": the counts follow the zone's name.
    const size_t zone = line.find("zone");
    if (zone == std::string_view::npos) continue;
    size_t k = zone + 4;
    while (k < line.size() && line[k] == ' ') ++k;
    while (k < line.size() && line[k] != ' ') ++k;  // the zone's name
    unsigned order = 0;
    while (k < line.size()) {
      while (k < line.size() && line[k] == ' ') ++k;
      if (k == line.size()) break;
      uint64_t count = 0;
      bool digits = false;
      for (; k < line.size() && line[k] >= '0' && line[k] <= '9'; ++k) {
        if (count > (UINT64_MAX - 9) / 10) return 0;
        count = count * 10 + static_cast<uint64_t>(line[k] - '0');
        digits = true;
      }
      if (!digits || order > 20 || (k < line.size() && line[k] != ' ')) return 0;
      if (order >= kLargeOrder) {
        const uint64_t bytes = count * (uint64_t{4096} << order);
        if (bytes / (uint64_t{4096} << order) != count || total + bytes < total) return 0;
        total += static_cast<size_t>(bytes);
      }
      ++order;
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
