// Sizes that cannot fit: a command whose working memory exceeds the machine's physical memory
// says so, with both amounts, before it tries to allocate (which would end in swapping or in the
// program being killed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velk {

// The machine's physical memory in bytes; 0 when the system does not say.
uint64_t PhysicalMemory();
// Makes PhysicalMemory() answer `bytes` (0: the system's figure again), so that tests can meet
// the limit with small data.
void OverridePhysicalMemory(uint64_t bytes);

// "<what> needs about N MB of memory, more than the M MB this machine has. Nothing was
// computed." when `bytes` exceed `physical`; nothing otherwise (or when `physical` is 0).
std::optional<std::string> MemoryRefusal(const std::string& what, long double bytes,
                                         uint64_t physical = PhysicalMemory());

// Bytes of the lower triangle with diagonal of n individuals, `entry` bytes an entry.
inline long double TriangleBytes(uint64_t n, uint64_t entry) {
  return static_cast<long double>(n) * (n + 1) / 2 * entry;
}

}  // namespace velk
