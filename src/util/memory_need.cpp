/*
 * Reports the machine's physical memory, which tests can replace through a global override, and
 * builds the refusal text when a command's estimated bytes exceed it.
 */
#include "util/memory_need.h"

#include <unistd.h>

#include <cmath>

namespace velk {

namespace {
uint64_t g_override = 0;
}  // namespace

void OverridePhysicalMemory(uint64_t bytes) { g_override = bytes; }

uint64_t PhysicalMemory() {
  if (g_override != 0) return g_override;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  // A failed sysconf gives 0, which MemoryRefusal treats as unknown and never refuses on.
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}

std::optional<std::string> MemoryRefusal(const std::string& what, long double bytes,
                                         uint64_t physical) {
  if (physical == 0 || bytes <= static_cast<long double>(physical)) return std::nullopt;
  auto mb = [](long double b) {
    // Rounds up to whole MiB, so 1.5 MiB shows as 2 MB.
    return std::to_string(static_cast<uint64_t>(std::ceil(b / 1048576)));
  };
  return what + " needs about " + mb(bytes) + " MB of memory, more than the " +
         mb(static_cast<long double>(physical)) + " MB this machine has. Nothing was computed.";
}

}  // namespace velk
