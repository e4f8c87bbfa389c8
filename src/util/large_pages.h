// Large (2 MiB) pages for big blocks of memory, asked for only when the system has them free.
//
// A fresh block of hundreds of megabytes costs a page fault per 4 KiB page on first touch, and
// on some virtual machines each fault is dear: backed by large pages it takes 512 times fewer.
// But a block advised for large pages makes the system compact memory on its first faults when
// it has too few free large blocks, which can cost more than the faults it saves; so advice is
// given only when the free memory in blocks of at least 2 MiB covers the block twice over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velk {

inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// When a block is advised onto large pages.
enum class LargePageRule : uint8_t { Never, Always, WhenFree };

inline size_t RoundUpToLargePages(size_t bytes) {
  return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}

// Bytes of free memory held in blocks of at least kLargePageBytes, from the text of
// /proc/buddyinfo (per zone, the counts of free blocks of 4 KiB << order for order 0, 1, ...);
// 0 for text it cannot read.
size_t FreeLargeBlockBytes(std::string_view buddyinfo);

// Advises the system to back [p, p + bytes) (p aligned to kLargePageBytes) with large pages as
// the rule says (WhenFree: when the free memory in large blocks covers the block twice over);
// returns whether it advised. Advice only: a refusal changes nothing.
bool AdviseLargePages(void* p, size_t bytes, LargePageRule rule);

}  // namespace velk
