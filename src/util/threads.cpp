#include "util/threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velk {

namespace {

std::atomic<unsigned> g_threads{0};  // 0: not set, use the processors

}  // namespace

unsigned DefaultThreads() {
  const unsigned set = g_threads.load(std::memory_order_relaxed);
  if (set != 0) return set;
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : hardware;
}

void SetDefaultThreads(unsigned threads) { g_threads.store(threads, std::memory_order_relaxed); }

void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work) {
  if (threads <= 1 || count <= 1) {
    for (size_t k = 0; k < count; ++k) work(k);
    return;
  }
  // Chunks are taken from a shared counter, so a slow chunk does not hold the others back.
  std::atomic<size_t> next{0};
  std::exception_ptr error;
  std::mutex error_mutex;
  auto run = [&] {
    for (size_t k; (k = next.fetch_add(1)) < count;) {
      try {
        work(k);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(error_mutex);
        if (!error) error = std::current_exception();
        next.store(count);
      }
    }
  };
  const size_t helpers = std::min<size_t>(threads, count) - 1;
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  for (size_t t = 0; t < helpers; ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace velk
