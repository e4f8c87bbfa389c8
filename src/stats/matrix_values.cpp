#include "stats/matrix_values.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velk {

namespace {

// Advised only when the system has the large pages free: where it must compact memory into
// large pages first, the first faults of an advised block wait for it (0.6 to 1.1 s of system
// time for a 200 MB matrix against 0.2 s on small pages, bench_similarity Slot/5000x1000/fill,
// on one system); where page faults are dear and large pages free, a 3.2 GB matrix took seconds
// less (20000 x 200 end to end through velk-batch).
std::atomic<LargePageRule> g_large_pages{LargePageRule::WhenFree};

}  // namespace

LargePageRule MatrixValues::UseLargePages(LargePageRule rule) {
  return g_large_pages.exchange(rule);
}

// A large block is aligned to the large page and, when the rule allows, advised before its
// first write, so the system backs it with 2 MiB pages: one fault where 512 small pages would each
// take one, and walks down a column of the triangle miss the address cache far less.
void MatrixValues::Allocate(size_t count) {
  Release();
  if (count == 0) return;
  if (count > SIZE_MAX / sizeof(long double)) throw std::bad_alloc();
  size_t bytes = count * sizeof(long double);
  void* p = nullptr;
  if (bytes >= kLargeBlockBytes) {
    bytes = RoundUpToLargePages(bytes);
    p = std::aligned_alloc(kLargePageBytes, bytes);
    if (p != nullptr) AdviseLargePages(p, bytes, g_large_pages.load(std::memory_order_relaxed));
  } else {
    p = std::malloc(bytes);
  }
  if (p == nullptr) throw std::bad_alloc();
  data_ = static_cast<long double*>(p);
  capacity_ = count;
}

void MatrixValues::Release() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

void MatrixValues::CopyFrom(const long double* from, size_t count) {
  if (count > capacity_) Allocate(count);
  if (count != 0) std::memcpy(data_, from, count * sizeof(long double));
  size_ = count;
}

void MatrixValues::Swap(MatrixValues& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

MatrixValues& MatrixValues::operator=(const MatrixValues& other) {
  if (this != &other) CopyFrom(other.data_, other.size_);
  return *this;
}

void MatrixValues::resize(size_t size) {
  if (size > capacity_) {
    MatrixValues grown(size);
    if (size_ != 0) std::memcpy(grown.data_, data_, size_ * sizeof(long double));
    Swap(grown);
  }
  size_ = size;
}

void MatrixValues::assign(size_t size, long double value) {
  if (size > capacity_) Allocate(size);
  std::fill(data_, data_ + size, value);
  size_ = size;
}

bool operator==(const MatrixValues& a, const MatrixValues& b) {
  if (a.size_ != b.size_) return false;
  // Entry by entry, as a vector compares: NaN differs from itself, 0 equals -0.
  for (size_t k = 0; k < a.size_; ++k)
    if (!(a.data_[k] == b.data_[k])) return false;
  return true;
}

}  // namespace velk
