// The helper thread that takes one piece of work at a time, and the threads work may ask for
// inside the workers of a parallel loop.
#include "util/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "test_support.h"

namespace velk {
namespace {

struct Piece {
  std::vector<int>* out;
  int value;
};

void Append(void* arg) {
  const Piece* p = static_cast<const Piece*>(arg);
  p->out->push_back(p->value);
}

// Pieces handed over back to back, and after pauses long enough for the helper to sleep, all
// run once, in order, each seen whole by the caller after Wait.
TEST(HelperThread, RunsEveryPieceOnceWhetherWatchingOrAsleep) {
  HelperThread helper;
  std::vector<int> out;
  for (int k = 0; k < 2000; ++k) {
    Piece piece{&out, k};
    helper.Start(Append, &piece);
    helper.Wait();
    ASSERT_EQ(out.size(), static_cast<size_t>(k + 1));
    ASSERT_EQ(out.back(), k);
    if (k % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

// The caller's own share runs while the helper works on its piece; both are done after Wait.
TEST(HelperThread, WorksBesideTheCaller) {
  HelperThread helper;
  std::atomic<long> total{0};
  struct Half {
    std::atomic<long>* total;
    long from, to;
  };
  const auto add = [](void* arg) {
    const Half* h = static_cast<const Half*>(arg);
    long s = 0;
    for (long i = h->from; i < h->to; ++i) s += i;
    h->total->fetch_add(s);
  };
  for (int round = 0; round < 50; ++round) {
    Half second{&total, 50000, 100000};
    helper.Start(add, &second);
    Half first{&total, 0, 50000};
    add(&first);
    helper.Wait();
  }
  EXPECT_EQ(total.load(), 50L * (99999L * 100000L / 2));
}

TEST(HelperThread, RethrowsAPiecesExceptionAndGoesOn) {
  HelperThread helper;
  helper.Start([](void*) { throw std::runtime_error("piece failed"); }, nullptr);
  EXPECT_THROW(helper.Wait(), std::runtime_error);
  std::vector<int> out;
  Piece piece{&out, 7};
  helper.Start(Append, &piece);
  helper.Wait();
  EXPECT_EQ(out, std::vector<int>{7});
}

// Work started inside the workers of a parallel loop runs on its own thread alone; outside
// them (and on a loop that runs on one thread) it may use the process's threads.
TEST(AvailableThreads, OneInsideTheWorkersOfAParallelLoop) {
  const testing::DefaultThreadsGuard three(3);
  EXPECT_EQ(AvailableThreads(), 3u);
  std::vector<unsigned> inside(8, 0);
  ParallelFor(inside.size(), 2, [&](size_t k) { inside[k] = AvailableThreads(); });
  EXPECT_EQ(inside, std::vector<unsigned>(8, 1u));
  ParallelFor(2, 1, [&](size_t k) { inside[k] = AvailableThreads(); });
  EXPECT_EQ(inside[0], 3u);
  EXPECT_EQ(AvailableThreads(), 3u);
  {
    const WorkerScope scope;
    EXPECT_EQ(AvailableThreads(), 1u);
  }
  EXPECT_EQ(AvailableThreads(), 3u);
}

// An exception on a helper thread comes back to the caller once every share has ended; each
// share ran exactly once, on as many threads as asked.
TEST(RunShares, AHelpersExceptionIsRethrownOnTheCaller) {
  for (unsigned thrower : {0u, 2u}) {
    std::vector<std::atomic<int>> ran(4);
    EXPECT_THROW(RunShares(4,
                           [&](unsigned t) {
                             ++ran[t];
                             if (t == thrower) throw std::invalid_argument("share");
                           }),
                 std::invalid_argument)
        << thrower;
    for (auto& r : ran) EXPECT_EQ(r.load(), 1);
  }
}

// A helper the system refuses ends the call with ThreadStartError, not with terminate; the
// helpers already started finish first, and the same happens in a parallel loop.
TEST(RunShares, AThreadThatCannotStartIsAnError) {
  std::atomic<int> ran{0};
  {
    testing::ThreadStartLimit limit(1);
    EXPECT_THROW(RunShares(3, [&](unsigned) { ++ran; }), ThreadStartError);
    EXPECT_EQ(ran.load(), 1);  // the one helper that started
    limit.Set(0);
    EXPECT_THROW(ParallelFor(100, 4, [&](size_t) {}), ThreadStartError);
  }
  ran = 0;
  RunShares(3, [&](unsigned) { ++ran; });
  EXPECT_EQ(ran.load(), 3);
}

}  // namespace
}  // namespace velk
