// The entries of a similarity matrix: a vector of long doubles whose new entries are left as
// the memory gives them, because every fill writes each entry before anything reads it. A
// fresh matrix therefore costs no clearing pass, only the pages the fill itself touches.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "util/large_pages.h"

namespace velk {

class MatrixValues {
 public:
  using value_type = long double;
  using iterator = long double*;
  using const_iterator = const long double*;

  MatrixValues() = default;
  // `size` entries with unspecified values: the caller writes them all.
  explicit MatrixValues(size_t size) {
    Allocate(size);
    size_ = size;
  }
  MatrixValues(size_t size, long double value) { assign(size, value); }
  MatrixValues(std::initializer_list<long double> values) {
    CopyFrom(values.begin(), values.size());
  }
  // Implicit both ways, so code and tests written for a plain vector read and build matrices.
  MatrixValues(const std::vector<long double>& values) { CopyFrom(values.data(), values.size()); }
  operator std::vector<long double>() const { return {begin(), end()}; }

  MatrixValues(const MatrixValues& other) { CopyFrom(other.data_, other.size_); }
  MatrixValues(MatrixValues&& other) noexcept { Swap(other); }
  MatrixValues& operator=(const MatrixValues& other);
  MatrixValues& operator=(MatrixValues&& other) noexcept {
    MatrixValues gone(static_cast<MatrixValues&&>(other));
    Swap(gone);
    return *this;
  }
  ~MatrixValues() { Release(); }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  long double* data() { return data_; }
  const long double* data() const { return data_; }
  long double& operator[](size_t k) { return data_[k]; }
  const long double& operator[](size_t k) const { return data_[k]; }
  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }

  // Keeps the first min(size, new size) entries; entries past them are unspecified. The memory
  // is kept whenever the new size fits in it.
  void resize(size_t size);
  void assign(size_t size, long double value);

  friend bool operator==(const MatrixValues& a, const MatrixValues& b);

  // Blocks from this size on start on a large-page boundary and may be advised onto large pages:
  // never, always, or when the system has them free (the default; see util/large_pages.h).
  static constexpr size_t kLargeBlockBytes = size_t{4} << 20;
  // Sets the rule for blocks allocated from now on; returns the previous one.
  static LargePageRule UseLargePages(LargePageRule rule);

 private:
  void Allocate(size_t count);  // room for `count` entries, old entries dropped
  void Release();
  void CopyFrom(const long double* from, size_t count);
  void Swap(MatrixValues& other) noexcept;

  long double* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace velk
