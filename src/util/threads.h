// How many threads the parallel parts of the program use, and the one helper that runs a loop's
// chunks on them. Results never depend on the count.
#pragma once

#include <cstddef>
#include <functional>

namespace velk {

// The process's thread count: the processors available unless set at start-up (velk-batch
// --threads); at least 1.
unsigned DefaultThreads();
void SetDefaultThreads(unsigned threads);

// Calls work(k) for every k in [0, count) on up to `threads` threads (the caller's own among
// them), each k exactly once. Returns when all are done; an exception of any call is rethrown.
void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work);

}  // namespace velk
