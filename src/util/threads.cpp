#include "util/threads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace velk {

namespace {

std::atomic<unsigned> g_threads{0};  // 0: not set, use the processors
thread_local bool t_in_worker = false;
std::atomic<int> g_start_limit{-1};  // helper starts left for a test; negative: no limit

// Starts fn on a new thread appended to pool; a refusal becomes ThreadStartError.
template <class Fn>
void StartHelper(std::vector<std::thread>& pool, Fn&& fn) {
  try {
    if (g_start_limit.load() >= 0 && g_start_limit.fetch_sub(1) <= 0) {
      g_start_limit.store(0);
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    pool.emplace_back(std::forward<Fn>(fn));
  } catch (const std::system_error& e) {
    throw ThreadStartError(std::string("Cannot start a worker thread: ") + e.what());
  } catch (const std::bad_alloc&) {
    throw ThreadStartError("Cannot start a worker thread: not enough memory");
  }
}

}  // namespace

void LimitThreadStartsForTesting(int count) { g_start_limit.store(count); }

void RunShares(unsigned threads, const std::function<void(unsigned)>& share) {
  threads = std::max(1u, threads);
  std::vector<std::exception_ptr> errors(threads);
  auto run = [&](unsigned t) {
    try {
      share(t);
    } catch (...) {
      errors[t] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  std::exception_ptr start_error;
  try {
    pool.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) StartHelper(pool, [&run, t] { run(t); });
  } catch (...) {
    start_error = std::current_exception();
  }
  // Without all its helpers the call cannot complete: the caller's share is left out, so the
  // error comes as soon as the running helpers end.
  if (!start_error) run(0);
  for (std::thread& t : pool) t.join();
  if (start_error) std::rethrow_exception(start_error);
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

unsigned DefaultThreads() {
  const unsigned set = g_threads.load(std::memory_order_relaxed);
  if (set != 0) return set;
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : hardware;
}

void SetDefaultThreads(unsigned threads) { g_threads.store(threads, std::memory_order_relaxed); }

WorkerScope::WorkerScope() : before_(t_in_worker) { t_in_worker = true; }
WorkerScope::~WorkerScope() { t_in_worker = before_; }

unsigned AvailableThreads() { return t_in_worker ? 1 : DefaultThreads(); }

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
    const WorkerScope scope;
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
  std::exception_ptr start_error;
  try {
    pool.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t) StartHelper(pool, run);
  } catch (...) {
    // The helpers already running stop at their next item; the loop is not complete.
    start_error = std::current_exception();
    next.store(count);
  }
  if (!start_error) run();
  for (std::thread& t : pool) t.join();
  if (start_error) std::rethrow_exception(start_error);
  if (error) std::rethrow_exception(error);
}

namespace {

// How long a helper or a caller watches an atomic before it sleeps on it: some tens of
// microseconds of pause instructions (about 80 on the processor measured), more than a
// clustering step takes to hand over the next piece.
constexpr int kWatchRounds = 4000;
constexpr uint32_t kStop = 0x80000000u;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Returns a's value once it differs from `old`: watching first, then sleeping.
uint32_t AwaitChange(const std::atomic<uint32_t>& a, uint32_t old) {
  for (int k = 0; k < kWatchRounds; ++k) {
    const uint32_t v = a.load(std::memory_order_acquire);
    if (v != old) return v;
    Pause();
  }
  for (;;) {
    a.wait(old, std::memory_order_acquire);
    const uint32_t v = a.load(std::memory_order_acquire);
    if (v != old) return v;
  }
}

}  // namespace

HelperThread::HelperThread() : thread_([this] { Loop(); }) {}

HelperThread::~HelperThread() {
  started_.fetch_or(kStop, std::memory_order_release);
  started_.notify_one();
  thread_.join();
}

void HelperThread::Start(void (*task)(void*), void* arg) {
  task_ = task;
  arg_ = arg;
  started_.fetch_add(1, std::memory_order_release);
  started_.notify_one();
}

void HelperThread::Wait() {
  const uint32_t target = started_.load(std::memory_order_relaxed) & ~kStop;
  uint32_t done = done_.load(std::memory_order_acquire);
  while (done != target) done = AwaitChange(done_, done);
  if (error_) {
    std::exception_ptr e = std::move(error_);
    error_ = nullptr;
    std::rethrow_exception(e);
  }
}

void HelperThread::Loop() {
  uint32_t seen = 0;
  for (;;) {
    const uint32_t now = AwaitChange(started_, seen);
    if (now & kStop) return;
    seen = now;
    try {
      task_(arg_);
    } catch (...) {
      error_ = std::current_exception();
    }
    done_.store(seen, std::memory_order_release);
    done_.notify_one();
  }
}

}  // namespace velk
