// How many threads the parallel parts of the program use, and the one helper that runs a loop's
// chunks on them. Results never depend on the count.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace velk {

// The process's thread count: the processors available unless set at start-up (velk-batch
// --threads); at least 1.
unsigned DefaultThreads();
void SetDefaultThreads(unsigned threads);

// Calls work(k) for every k in [0, count) on up to `threads` threads (the caller's own among
// them), each k exactly once. Returns when all are done; an exception of any call is rethrown.
void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work);

// A helper thread the system would not start (too many threads, too little memory). The work
// it was for did not run: the call that wanted it ends with this error once its other threads
// have finished.
class ThreadStartError : public std::runtime_error {
 public:
  explicit ThreadStartError(const std::string& text) : std::runtime_error(text) {}
};

// Runs share(t) for every t in [0, threads): share 0 on the calling thread, the others on helper
// threads started for this call. Returns when all are done; the exception of the lowest-numbered
// share that threw is rethrown on the calling thread. A helper that cannot be started ends the
// call with ThreadStartError after the shares already running have finished.
void RunShares(unsigned threads, const std::function<void(unsigned)>& share);

// Tests: from now on at most `count` helper threads start (RunShares, ParallelFor); the next
// one fails as the system's refusal would. A negative count lifts the limit.
void LimitThreadStartsForTesting(int count);

// Marks the current thread, while the scope lives, as one of several working side by side (a
// worker of ParallelFor or of a replicate series): work inside it asks for no further threads.
class WorkerScope {
 public:
  WorkerScope();
  ~WorkerScope();
  WorkerScope(const WorkerScope&) = delete;
  WorkerScope& operator=(const WorkerScope&) = delete;

 private:
  bool before_;
};
// The threads work started here may use: 1 inside a WorkerScope, DefaultThreads() elsewhere.
unsigned AvailableThreads();

// One helper thread for work handed over many times a second in small pieces (a step of a
// clustering), where starting a thread each time would cost more than the piece. Between pieces
// the helper watches for the next one for a short while, then sleeps until woken; handing a piece
// to a watching helper takes no system call. One piece at a time, from one caller thread.
class HelperThread {
 public:
  HelperThread();
  ~HelperThread();
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Starts task(arg) on the helper and returns at once; the caller must Wait before the next.
  void Start(void (*task)(void*), void* arg);
  // Returns when the piece is done; rethrows its exception.
  void Wait();

 private:
  void Loop();

  void (*task_)(void*) = nullptr;
  void* arg_ = nullptr;
  std::exception_ptr error_;
  std::atomic<uint32_t> started_{0};  // pieces handed over (odd high bit: stop)
  std::atomic<uint32_t> done_{0};     // pieces finished
  std::thread thread_;
};

}  // namespace velk
