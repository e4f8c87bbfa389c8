#include "stats/matrix_values.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velk {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// Off unless asked for: on this kind of system the first fault of an advised block waits for
// the kernel to compact memory into large pages (0.6 to 1.1 s of system time for a 200 MB matrix
// against 0.2 s on small pages, bench_similarity Slot/5000x1000/fill), and a matrix is mostly
// filled once and read row by row, which small pages serve well.
std::atomic<bool> g_large_pages{false};

}  // namespace

void MatrixValues::UseLargePages(bool large_pages) { g_large_pages.store(large_pages); }

// A large block is aligned to the large page and, when large pages are on, advised before its
// first write, so the system backs it with 2 MiB pages: one fault where 512 small pages would each
// take one, and walks down a column of the triangle miss the address cache far less.
void MatrixValues::Allocate(size_t count) {
  Release();
  if (count == 0) return;
  if (count > SIZE_MAX / sizeof(long double)) throw std::bad_alloc();
  size_t bytes = count * sizeof(long double);
  void* p = nullptr;
  if (bytes >= kLargeBlockBytes) {
    bytes = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    p = std::aligned_alloc(kLargePage, bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (p != nullptr && g_large_pages.load(std::memory_order_relaxed))
      madvise(p, bytes, MADV_HUGEPAGE);  // a refusal leaves small pages: nothing to handle
#endif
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
