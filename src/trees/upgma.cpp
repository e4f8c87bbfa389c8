#include "trees/upgma.h"

#include <gmpxx.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "trees/upgma_pass.h"
#include "util/large_pages.h"
#include "util/threads.h"

namespace velk {

std::string TooManyForTreeMessage() {
  return "Too many individuals for a tree (at most " + std::to_string(kMaxTreeIndividuals) + ").";
}

str20 LeafLabel(const LabelList& labels, unsigned i) {
  if (i >= 1 && i <= labels.size()) return Str20(labels[i - 1]);
  return Str20("OTU" + std::to_string(i));
}

namespace {

using upgma_pass::kAhead;
using upgma_pass::Key;
using upgma_pass::OrderKey;
using upgma_pass::Prefix;
using upgma_pass::ReadParts;
using upgma_pass::Row;
using upgma_pass::WriteParts;

constexpr long double kInf = std::numeric_limits<long double>::infinity();
// From this many entries (10 or 16 MB) on, the working triangle is filled on all threads.
constexpr size_t kThreadedCopyEntries = size_t{1} << 20;

// An entry of a large working triangle: the ten bytes of an extended value (significand, then
// sign and exponent) without the six bytes of padding a long double takes in memory. Such a
// triangle is 5/8 of the caller's matrix: for 20000 individuals 2 GB instead of 3.2 GB of fresh
// pages for the system to clear, and less to fetch for each join. Where the pass runs on the
// extended-precision unit alone, only triangles of about 8000 individuals and up are packed
// (loads of ten bytes that straddle cache lines made the clustering of 5000 about 5 % slower);
// in vector lanes from about 1700 on (5-10 % faster at 2000 and 5000; at 1500 even, at 1000
// slower).
struct Packed {
  unsigned char bytes[10];
};
static_assert(sizeof(Packed) == 10 && alignof(Packed) == 1);
static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) == 16,
              "x87 extended precision in 16 bytes");

// Loads and stores go straight through the floating-point stack, which reads and writes the ten
// bytes at any address; a copy into a long double first would cost a stalled load.
inline long double Get(const Packed* p) {
  long double v;
  asm("fldt %1" : "=t"(v) : "m"(*p));
  return v;
}
inline void Put(Packed* p, long double v) { asm("fstpt %0" : "=m"(*p) : "t"(v) : "st"); }
inline long double Get(const long double* p) { return *p; }
inline void Put(long double* p, long double v) { *p = v; }
// From this many bytes of long doubles on the working triangle is packed; unless set, from the
// size for the pass in use (see Packed).
constexpr size_t kPackedFromDefault = SIZE_MAX;
constexpr size_t kPackedFromBytes = size_t{24} << 20, kPackedFromBytesUnitOnly = size_t{512} << 20;
std::atomic<size_t> g_packed_from_bytes{kPackedFromDefault};
// From this many active clusters on, a pair pass is split between two threads where there are.
std::atomic<size_t> g_split_from{2048};
// Whether pair passes make their means in vector lanes where the processor can (see
// trees/upgma_pass.h).
std::atomic<bool> g_vector_pass{true};

bool VectorPass() {
  static const bool lanes = upgma_pass::Available();
  return lanes && g_vector_pass.load(std::memory_order_relaxed);
}

// The working triangle, kept from one run to the next. Reading a cluster's distances walks down
// a column, one row (and for large matrices one memory page) per entry, so a triangle of a few
// MB and up goes on large pages where the system offers them: the walks then rarely miss the
// address cache (a quarter of the time at 2000 and 5000 individuals). Past kLargePageLimit it
// goes on them only when the system has them free: finding that many large pages can make the
// kernel compact memory first, which at 1.2 GB cost seconds where the walks saved about one.
class TriangleBuffer {
 public:
  TriangleBuffer() = default;
  ~TriangleBuffer() { std::free(data_); }
  TriangleBuffer(const TriangleBuffer&) = delete;
  TriangleBuffer& operator=(const TriangleBuffer&) = delete;

  // Room for `bytes` bytes; the contents are undefined.
  void* Reserve(size_t bytes) {
    if (bytes <= capacity_) return data_;
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    const bool large = bytes >= 2 * kLargePageBytes;
    if (large) bytes = RoundUpToLargePages(bytes);
    void* p = large ? std::aligned_alloc(kLargePageBytes, bytes) : std::malloc(bytes);
    if (p == nullptr) throw std::bad_alloc();
    if (large)
      AdviseLargePages(p, bytes,
                       bytes > kLargePageLimit ? LargePageRule::WhenFree : LargePageRule::Always);
    data_ = p;
    capacity_ = bytes;
    return data_;
  }

 private:
  static constexpr size_t kLargePageLimit = size_t{512} << 20;  // about 10000 individuals

  void* data_ = nullptr;
  size_t capacity_ = 0;
};

constexpr uint64_t kInfSignificand = uint64_t{1} << 63;

inline uint64_t Prefix(OrderKey key) {
  return Prefix(static_cast<uint16_t>(key >> 64), static_cast<uint64_t>(key));
}

// How many of a row's smallest entries its first reading keeps (see RefreshRow).
constexpr unsigned kKept = 4;

// The smallest of v[0..count) that is not NaN and the position (from 1) of its first occurrence;
// kInf and 0 when there is none. `kept` receives the positions of the row's kKept smallest
// entries in order (value, then position; the first is the minimum's) and `kept_count` how many
// there are (none when the plain comparison had to decide).
//
// The scan compares key prefixes and looks at whole keys only when a prefix is at most the
// largest kept one, so that keeping is a rarely taken branch rather than a chain of conditional
// moves.
template <class Entry>
void FirstMinimum(const Entry* v, uint32_t count, long double& minimum, uint32_t& first,
                  uint32_t* kept, uint8_t& kept_count) {
  constexpr uint64_t kInfPrefix = uint64_t{0x7fff} << 48;
  uint64_t worst = kInfPrefix;  // no finite value has this prefix; +Inf is never a minimum
  unsigned size = 0;
  OrderKey keys[kKept];  // of the kept entries
  for (uint32_t b = 0; b < count; ++b) {
    uint64_t significand;
    uint16_t exponent;
    ReadParts(v + b, significand, exponent);
    if (exponent >= 0x7fff) [[unlikely]] {
      if (exponent == 0x7fff && significand == kInfSignificand) continue;
      // A negative value, -0 or NaN: the plain comparison decides the row.
      long double m = kInf;
      uint32_t pos = 0;
      for (uint32_t c = 0; c < count; ++c) {
        const long double x = Get(v + c);
        if (x < m) {
          m = x;
          pos = c + 1;
        }
      }
      minimum = m;
      first = pos;
      kept_count = 0;
      return;
    }
    if (Prefix(exponent, significand) <= worst) [[unlikely]] {
      // Kept when below the largest kept entry (an equal one came earlier and stays before).
      const OrderKey key = Key(exponent, significand);
      if (size == kKept && !(key < keys[kKept - 1])) continue;
      unsigned j = size < kKept ? size++ : kKept - 1;
      for (; j > 0 && key < keys[j - 1]; --j) {
        keys[j] = keys[j - 1];
        kept[j] = kept[j - 1];
      }
      keys[j] = key;
      kept[j] = b + 1;
      if (size == kKept) worst = Prefix(keys[kKept - 1]);
    }
  }
  first = size > 0 ? kept[0] : 0;
  minimum = size > 0 ? Get(v + kept[0] - 1) : kInf;
  kept_count = static_cast<uint8_t>(size);
}

// The exact rational value of a long double.
mpq_class ExactOf(long double v) {
  if (v == 0 || !std::isfinite(v)) return 0;  // non-finite values never come near another
  int e = 0;
  const long double f = std::frexp(std::fabs(v), &e);  // |v| = f 2^e, f in [0.5, 1)
  const auto m = static_cast<uint64_t>(std::ldexp(f, 64));
  mpq_class r{mpz_class{static_cast<unsigned long>(m)}};
  if (e > 64)
    mpq_mul_2exp(r.get_mpq_t(), r.get_mpq_t(), static_cast<unsigned long>(e - 64));
  else
    mpq_div_2exp(r.get_mpq_t(), r.get_mpq_t(), static_cast<unsigned long>(64 - e));
  return v < 0 ? mpq_class(-r) : r;
}

// Exact values of the clustering's entries for EntryKind::CountQuotients: a pair of individuals
// has its quotient (1 - it for similarities), a pair with a joined cluster the plain mean over
// that cluster's members, as the long doubles are made. Values are kept by the pair's cluster
// identifiers, which are never reused, so a value once found stays right for the whole run.
class ExactValues {
 public:
  void Start(const long double* source, bool one_minus, uint32_t n) {
    source_ = source;
    one_minus_ = one_minus;
    n_ = n;
    values_.clear();
    first_.assign(2 * static_cast<size_t>(n) + 1, 0);
    count_.assign(2 * static_cast<size_t>(n) + 1, 0);
    members_.clear();
    // Rounding takes an entry less than (n + 1) 2^-63 from its exact value (an individuals'
    // pair 2^-64, each join up to (s / 2 + 1) 2^-64 more, and the joins hold at most 2n
    // members in all); twice that, with room to spare, tells values that may be equal.
    tolerance_ = std::ldexp(static_cast<long double>(n) + 1, -60);
  }

  // The members of node `node` (a joined cluster), as cluster identifiers.
  void AddCluster(uint16_t node, const std::vector<uint32_t>& ids) {
    first_[node] = static_cast<uint32_t>(members_.size());
    count_[node] = static_cast<uint32_t>(ids.size());
    members_.insert(members_.end(), ids.begin(), ids.end());
  }

  // How far rounding can take values about v from each other.
  long double Reach(long double v) const { return tolerance_ * std::max(1.0L, std::fabs(v)); }
  long double Tolerance() const { return tolerance_; }
  // Whether a and b lie so close that only their exact values tell their order.
  bool Near(long double a, long double b) const { return std::fabs(a - b) <= Reach(a); }

  // The order of entry a (value va, clusters a1 and a2) and entry b: -1, 0 or 1.
  int Compare(long double va, uint32_t a1, uint32_t a2, long double vb, uint32_t b1, uint32_t b2) {
    // Two pairs of individuals: distinct quotients of this size lie much further apart than
    // rounding can take them, so their long doubles compare as they do.
    if (!Near(va, vb) || std::max({a1, a2, b1, b2}) <= n_) return (va > vb) - (va < vb);
    const mpq_class& x = Value(a1, a2);
    const int c = cmp(x, Value(b1, b2));
    return (c > 0) - (c < 0);
  }

  // The exact value of the entry of clusters a and b (both active together at some time).
  const mpq_class& Value(uint32_t a, uint32_t b) {
    if (const auto it = values_.find(Key(a, b)); it != values_.end()) return it->second;
    stack_.assign(1, {a, b});
    while (!stack_.empty()) {
      const auto [x, y] = stack_.back();
      const uint64_t key = Key(x, y);
      if (values_.count(key) != 0) {
        stack_.pop_back();
        continue;
      }
      const uint32_t hi = std::max(x, y), lo = std::min(x, y);
      if (hi <= n_) {
        values_.emplace(key, Leaf(hi, lo));
        stack_.pop_back();
        continue;
      }
      // The newer cluster was made from members that were all there with the other one.
      const uint32_t node = hi - n_;
      const uint32_t* members = members_.data() + first_[node];
      bool ready = true;
      for (uint32_t k = 0; k < count_[node]; ++k) {
        if (values_.count(Key(members[k], lo)) == 0) {
          stack_.push_back({members[k], lo});
          ready = false;
        }
      }
      if (!ready) continue;
      mpq_class sum = 0;
      for (uint32_t k = 0; k < count_[node]; ++k) sum += values_.find(Key(members[k], lo))->second;
      sum /= count_[node];
      values_.emplace(key, std::move(sum));
      stack_.pop_back();
    }
    return values_.find(Key(a, b))->second;
  }

 private:
  static uint64_t Key(uint32_t a, uint32_t b) {
    return (uint64_t{std::max(a, b)} << 32) | std::min(a, b);
  }
  // Individuals i > j: the quotient behind the caller's entry, or the entry's own value.
  mpq_class Leaf(uint32_t i, uint32_t j) const {
    const long double v = source_[Row(i) + j - 1];
    uint64_t p = 0, q = 0;
    if (!QuotientOf(v, p, q)) return ExactOf(one_minus_ ? 1 - v : v);
    mpq_class r(mpz_class{static_cast<unsigned long>(p)}, mpz_class{static_cast<unsigned long>(q)});
    return one_minus_ ? mpq_class(1 - r) : r;
  }

  const long double* source_ = nullptr;
  bool one_minus_ = false;
  uint32_t n_ = 0;
  long double tolerance_ = 0;
  std::unordered_map<uint64_t, mpq_class> values_;
  std::vector<uint32_t> first_, count_, members_;  // node -> its members' identifiers
  std::vector<std::pair<uint32_t, uint32_t>> stack_;
};

// Removes v's entries at `positions` (distinct, any order; sorted here), moving each run between
// them once.
void ErasePositions(std::vector<uint32_t>& v, std::vector<uint32_t>& positions) {
  if (positions.empty()) return;
  std::sort(positions.begin(), positions.end());
  size_t out = positions[0];
  for (size_t k = 0; k < positions.size(); ++k) {
    const size_t from = positions[k] + 1;
    const size_t to = k + 1 < positions.size() ? positions[k + 1] : v.size();
    std::copy(v.begin() + static_cast<std::ptrdiff_t>(from),
              v.begin() + static_cast<std::ptrdiff_t>(to),
              v.begin() + static_cast<std::ptrdiff_t>(out));
    out += to - from;
  }
  v.resize(out);
}

// The clustering on a working triangle of Entry (long double, or Packed for large ones), with
// working arrays kept from one run to the next.
//
// Clusters live in the slots 1..n of the triangle; a new cluster takes over the highest slot of
// its members. The matrix order of the step-by-step procedure (members removed, the new cluster
// appended last) is always the order of increasing cluster identifier, so `order_` keeps the
// active slots in identifier order instead of moving matrix entries. The passes that read a
// whole row and column of the triangle walk `slots_` (the active slots in increasing slot
// order) instead, so that memory is read in address order; where matrix order decides (the
// first of equal minima, the order of tied members) they compare identifiers.
//
// Invariant before each step, for every active slot a: the "row" of a holds the distances to the
// active clusters with smaller identifiers (the entries before the diagonal in matrix order).
// mind_[a] is a lower bound of that row's minimum over non-NaN entries (kInf when it has none);
// when nn_[a] is still an active cluster with a smaller identifier, mind_[a] is exactly that
// minimum and nn_[a] the first cluster in matrix order that reaches it. Rows only ever lose
// entries (a new cluster has the largest identifier and so sits in no earlier row), so a stale
// minimum stays a lower bound until it is refreshed.
template <class Entry>
class Clustering {
 public:
  // Copies the matrix (as 1 - s when `similarities`) into the working triangle and clusters it.
  // With `exact`, the matrix holds quotients of counts and ties are decided on exact values.
  bool Run(const SimilarityMatrix& matrix, bool similarities, NodeTable& nodes, uint16_t n,
           const LabelList& labels, Reporter& reporter, TriangleBuffer& buffer, ExactValues* exact);

 private:
  bool Cluster();
  // Fills the working triangle from the caller's matrix with each row's minimum and its slot.
  void CopyRows();
  // Whether value v at slot t comes before the best so far in matrix order.
  bool Better(long double v, uint32_t t, long double best, uint32_t best_slot) const {
    return v < best || (v == best && best_slot != 0 && id_[t] < id_[best_slot]);
  }
  // Appends the slots in found_[from..] to `members` in identifier order.
  void AppendInIdOrder(std::vector<uint32_t>& members, size_t from);
  // The entry of slots a and b (a != b). Without a branch: a refresh scan, in identifier order,
  // meets the two orders of slots at random, and mispredicted branches cost it a sixth of its
  // time.
  Entry* At(uint32_t a, uint32_t b) {
    const uint32_t swap = (a ^ b) & (0u - static_cast<uint32_t>(a < b));
    return w_ + Row(a ^ swap) + (b ^ swap) - 1;
  }
  long double D(uint32_t a, uint32_t b) { return Get(At(a, b)); }
  bool NeighbourValid(uint32_t a) const {
    const uint32_t b = nn_[a];
    return b == 0 || (active_[b] && id_[b] < id_[a]);
  }
  void RefreshRow(uint32_t a);
  // After a row's minimum changed: back to its place in the queue. (A refresh only raises a
  // minimum, but with exact ties the one chosen can lie a rounding below the bound it had.)
  void Resift(uint32_t a) {
    SiftDown(hpos_[a]);
    if (exact_ != nullptr) SiftUp(hpos_[a]);
  }
  // With exact ties: the row holding the first smallest distance in matrix order, given the top
  // of the queue (with its neighbour valid). Rows whose minima lie within rounding of it are
  // brought up to date and compared on their exact values.
  uint32_t ExactFirstRow(uint32_t a);
  // With exact ties: a joined cluster's row minimum, compared on exact values.
  void ExactRefreshRow(uint32_t a);
  // With exact ties: the new row's minimum among the slots in row_near_ (all those within
  // rounding of the smallest long double `best`).
  void ExactRowMinimum(uint32_t new_slot, long double& best, uint32_t& best_slot);
  // Whether entry v of clusters (slots) a and t ties with the smallest distance of the step.
  bool ExactTie(long double v, uint32_t a, uint32_t t) const {
    return exact_->Near(v, pass_d_min_) &&
           exact_->Compare(v, id_[a], id_[t], pass_d_min_, tie_id_a_, tie_id_b_) == 0;
  }
  long double Height(uint32_t k) const;
  bool FusedPairPass(uint32_t x, uint32_t y, long double d_min, uint32_t new_slot,
                     std::vector<uint32_t>& members);
  struct PassPart;
  void RunPart(size_t k);
  template <bool kWrite, bool kExact>
  size_t WalkPart(PassPart& part, size_t from, size_t to);
  template <bool kExact>
  size_t VectorWalk(PassPart& part);
  // Queue of the active slots by (row minimum, identifier): its top is the first row in matrix
  // order holding the smallest distance, once the top's neighbour is known to be valid.
  bool Less(uint32_t a, uint32_t b) const {
    return mind_[a] < mind_[b] || (mind_[a] == mind_[b] && id_[a] < id_[b]);
  }
  void Place(size_t i, uint32_t slot) {
    heap_[i] = slot;
    hpos_[slot] = static_cast<uint32_t>(i);
  }
  void SiftUp(size_t i);
  void SiftDown(size_t i);
  void HeapPush(uint32_t slot);
  void HeapRemove(uint32_t slot);

  Entry* w_ = nullptr;
  const long double* source_ = nullptr;  // the caller's matrix
  bool one_minus_ = false;               // cluster 1 - source
  NodeTable* nodes_ = nullptr;
  uint32_t n_ = 0;
  const LabelList* labels_ = nullptr;
  Reporter* reporter_ = nullptr;

  std::vector<uint32_t> id_;       // slot -> cluster identifier
  std::vector<uint8_t> active_;    // slot -> still a current cluster
  std::vector<uint32_t> nn_;       // slot -> slot of its row's nearest cluster (0: none)
  std::vector<long double> mind_;  // slot -> row minimum (lower bound when stale)
  // A row's kKept smallest entries from its first reading (the copy), kKept slots a row in
  // order, how many there are, and which is next after nn_; a row made by a join keeps none.
  std::vector<uint32_t> kept_;
  std::vector<uint8_t> kept_count_, kept_next_;
  std::vector<uint32_t> order_;        // active slots in identifier order
  std::vector<uint32_t> positions_;    // places in order_ or slots_ of the members that leave
  std::vector<uint32_t> slots_;        // active slots in slot order
  std::vector<uint8_t> in_set_;        // slot -> member of the merge set being built
  std::vector<long double> sum_;       // slot -> distance sum to the merge set's members
  std::vector<uint16_t> first_child_;  // node -> its child with the lowest number
  std::vector<uint32_t> heap_;
  std::vector<uint32_t> hpos_;
  std::vector<uint32_t> members_;
  std::vector<Entry> saved_;     // slot t -> entry (new slot, t) before the pair pass wrote it
  std::vector<uint32_t> found_;  // members found by the pass at work, in slot order
  // Exact ties: the values, the first pair's identifiers, the new row's candidates for its
  // minimum, and scratch lists.
  ExactValues* exact_ = nullptr;
  uint32_t tie_id_a_ = 0, tie_id_b_ = 0;
  std::vector<uint32_t> mind_id_;  // joined cluster's slot -> identifier of its minimum's cluster
  std::vector<uint32_t> row_near_, candidates_, member_ids_;
  std::vector<size_t> heap_stack_;

  // The pair pass at work: its pair (the new cluster takes the higher slot), smallest distance
  // and the members' positions in slots_.
  uint32_t pass_x_ = 0, pass_y_ = 0;
  long double pass_d_min_ = 0;
  size_t pass_qlo_ = 0, pass_qhi_ = 0;
  // What one part of the pair pass (positions [q0, q1) of slots_) found.
  struct PassPart {
    size_t q0 = 0, q1 = 0;
    bool pair_only = true;
    uint32_t first_tie = 0;  // slot of its first tie (n + 1: none): it wrote the slots before
    long double best = kInf;
    uint32_t best_slot = 0;
    std::vector<uint32_t> tied_x, tied_y;  // members it found tied to x and to y, in slot order
    // With exact ties: slots within rounding of the smallest distance (decided after the pass),
    // and those that came within rounding of the new row's minimum so far.
    // (near_best has room for every slot; near_best_count are in use.)
    std::vector<uint32_t> near, near_best;
    size_t near_best_count = 0;
  };
  PassPart parts_[2];
  HelperThread* helper_ = nullptr;  // runs the second part of large passes, when there is one
  bool vector_pass_ = false;        // writing walks go through upgma_pass::Walk
  long double pair_best_ = kInf;    // the new row's minimum and its first slot, from the pass
  uint32_t pair_best_slot_ = 0;
};

template <class Entry>
void Clustering<Entry>::SiftUp(size_t i) {
  const uint32_t slot = heap_[i];
  while (i > 0) {
    const size_t parent = (i - 1) / 2;
    if (!Less(slot, heap_[parent])) break;
    Place(i, heap_[parent]);
    i = parent;
  }
  Place(i, slot);
}

template <class Entry>
void Clustering<Entry>::SiftDown(size_t i) {
  const uint32_t slot = heap_[i];
  const size_t size = heap_.size();
  for (;;) {
    size_t child = 2 * i + 1;
    if (child >= size) break;
    if (child + 1 < size && Less(heap_[child + 1], heap_[child])) ++child;
    if (!Less(heap_[child], slot)) break;
    Place(i, heap_[child]);
    i = child;
  }
  Place(i, slot);
}

template <class Entry>
void Clustering<Entry>::HeapPush(uint32_t slot) {
  heap_.push_back(slot);
  SiftUp(heap_.size() - 1);
}

template <class Entry>
void Clustering<Entry>::HeapRemove(uint32_t slot) {
  const size_t i = hpos_[slot];
  const uint32_t last = heap_.back();
  heap_.pop_back();
  if (last == slot) return;
  Place(i, last);
  SiftDown(i);
  SiftUp(hpos_[last]);
}

template <class Entry>
void Clustering<Entry>::RefreshRow(uint32_t a) {
  // Rows of individuals hold pairs of individuals alone, whose long doubles order as their
  // exact values do; a joined cluster's row goes by its exact values.
  if (exact_ != nullptr && id_[a] > n_) return ExactRefreshRow(a);
  // A row only loses entries and its values never change, so while one of the smallest entries
  // kept from its first reading is still in it, the first such is its minimum. (The rows of the
  // individuals are the ones read cold from memory; a joined cluster's row was just written.)
  const uint32_t* kept = kept_.data() + static_cast<size_t>(a) * kKept;
  while (kept_next_[a] < kept_count_[a]) {
    const uint32_t t = kept[kept_next_[a]++];
    if (active_[t] && id_[t] < id_[a]) {
      mind_[a] = D(a, t);
      nn_[a] = t;
      return;
    }
  }
  // Otherwise the whole row is read. The old minimum is a lower bound: the first entry reaching
  // it is the answer.
  const long double bound = mind_[a];
  long double best = kInf;
  uint32_t best_slot = 0;
  // The row is the clusters before a in identifier order.
  const uint32_t* ord = order_.data();
  const size_t size = order_.size();
  for (size_t q = 0; ord[q] != a; ++q) {
    // Identifier order visits the row's own entries out of address order and those of clusters
    // in later slots down a column, one per row: ask for both ahead.
    if (q + kAhead < size) {
      const Entry* ahead = At(a, ord[q + kAhead]);
      __builtin_prefetch(ahead);
      if constexpr (sizeof(Entry) != 16)
        __builtin_prefetch(reinterpret_cast<const unsigned char*>(ahead) + sizeof(Entry) - 1);
    }
    const uint32_t t = ord[q];
    const long double v = D(a, t);
    if (v < best) {
      best = v;
      best_slot = t;
      if (v == bound) break;
    }
  }
  mind_[a] = best;
  nn_[a] = best_slot;
}

template <class Entry>
void Clustering<Entry>::ExactRefreshRow(uint32_t a) {
  // The old minimum is a lower bound of the row's exact values: the first entry equal to it is
  // the answer.
  const long double bound = mind_[a];
  const uint32_t bound_id = mind_id_[a];
  long double best = kInf;
  uint32_t best_slot = 0;
  // Values above `limit` are neither below the best so far nor within rounding of it: one
  // comparison on the common path.
  long double limit = kInf;
  const uint32_t* ord = order_.data();
  const size_t size = order_.size();
  for (size_t q = 0; ord[q] != a; ++q) {
    if (q + kAhead < size) {
      const Entry* ahead = At(a, ord[q + kAhead]);
      __builtin_prefetch(ahead);
      if constexpr (sizeof(Entry) != 16)
        __builtin_prefetch(reinterpret_cast<const unsigned char*>(ahead) + sizeof(Entry) - 1);
    }
    const uint32_t t = ord[q];
    const long double v = D(a, t);
    if (!(v <= limit)) [[likely]]
      continue;
    if (best_slot == 0 || !exact_->Near(v, best)) {
      if (!(v < best)) continue;
    } else if (exact_->Compare(v, id_[a], id_[t], best, id_[a], id_[best_slot]) >= 0) {
      continue;  // an equal one further on stays behind the first
    }
    best = v;
    best_slot = t;
    limit = best + 2 * exact_->Reach(best);
    if (bound_id != 0 && exact_->Near(v, bound) &&
        exact_->Compare(v, id_[a], id_[t], bound, id_[a], bound_id) == 0)
      break;
  }
  mind_[a] = best;
  nn_[a] = best_slot;
  mind_id_[a] = best_slot != 0 ? id_[best_slot] : 0;
}

template <class Entry>
uint32_t Clustering<Entry>::ExactFirstRow(uint32_t a) {
  for (;;) {
    const long double top = mind_[a];
    if (!(top < 1000)) return a;
    // Every row whose minimum can come within rounding of the top's. A stale minimum is a lower
    // bound of its row's exact values; where it lies beyond rounding of the top, so does the row
    // (and, by the queue's order, every row below it).
    candidates_.clear();
    heap_stack_.assign(1, 0);
    while (!heap_stack_.empty()) {
      const size_t i = heap_stack_.back();
      heap_stack_.pop_back();
      if (i >= heap_.size()) continue;
      const uint32_t b = heap_[i];
      if (!(b == a || exact_->Near(mind_[b], top) || mind_[b] < top)) continue;
      if (b != a) candidates_.push_back(b);
      heap_stack_.push_back(2 * i + 1);
      heap_stack_.push_back(2 * i + 2);
    }
    bool refreshed = false;
    for (const uint32_t b : candidates_) {
      if (NeighbourValid(b)) continue;
      RefreshRow(b);
      Resift(b);
      refreshed = true;
    }
    if (refreshed) {
      a = heap_[0];
      while (!NeighbourValid(a)) {
        RefreshRow(a);
        Resift(a);
        a = heap_[0];
      }
      continue;
    }
    uint32_t best = a;
    for (const uint32_t b : candidates_) {
      if (nn_[b] == 0) continue;
      const int c =
          exact_->Compare(mind_[b], id_[b], id_[nn_[b]], mind_[best], id_[best], id_[nn_[best]]);
      if (c < 0 || (c == 0 && id_[b] < id_[best])) best = b;
    }
    return best;
  }
}

template <class Entry>
void Clustering<Entry>::ExactRowMinimum(uint32_t new_slot, long double& best, uint32_t& best_slot) {
  const long double smallest = best;
  for (const uint32_t t : row_near_) {
    if (t == best_slot || !active_[t] || t == new_slot) continue;
    const long double v = D(new_slot, t);
    if (!exact_->Near(v, smallest) && !(v < smallest)) continue;
    const int c = exact_->Compare(v, id_[new_slot], id_[t], best, id_[new_slot], id_[best_slot]);
    if (c < 0 || (c == 0 && id_[t] < id_[best_slot])) {
      best = v;
      best_slot = t;
    }
  }
}

template <class Entry>
void Clustering<Entry>::AppendInIdOrder(std::vector<uint32_t>& members, size_t from) {
  std::sort(found_.begin() + static_cast<std::ptrdiff_t>(from), found_.end(),
            [this](uint32_t p, uint32_t q) { return id_[p] < id_[q]; });
  members.insert(members.end(), found_.begin() + static_cast<std::ptrdiff_t>(from), found_.end());
}

// One pass over the active clusters for the first two members x and y: their sums for the new
// row (x's distance, then y's, as the member-by-member passes add them), the members tied to x
// (appended first, in identifier order) and then those tied to y. While no tie is found it also
// writes the new row (the plain mean of the two) into new_slot, keeping what it overwrites, and
// notes the row's first minimum. Returns true when the merge set is just the pair and the new
// row is complete.
//
// With a helper thread and enough active clusters the pass runs in two parts, the active slots
// split between the caller and the helper. Each part keeps its own ties, first tie and minimum;
// they are joined as the single pass would have found them (ties in identifier order, the
// minimum with the smallest identifier), so the trees do not depend on the split.
template <class Entry>
bool Clustering<Entry>::FusedPairPass(uint32_t x, uint32_t y, long double d_min, uint32_t new_slot,
                                      std::vector<uint32_t>& members) {
  const size_t m = slots_.size();
  const uint32_t* sl = slots_.data();
  pass_x_ = x;
  pass_y_ = y;
  pass_d_min_ = d_min;
  // Positions of the two members in slot order; the new cluster takes the higher slot.
  const uint32_t lo = std::min(x, y);
  pass_qlo_ = static_cast<size_t>(std::lower_bound(sl, sl + m, lo) - sl);
  pass_qhi_ = static_cast<size_t>(std::lower_bound(sl + pass_qlo_, sl + m, new_slot) - sl);
  PassPart& first = parts_[0];
  PassPart& second = parts_[1];
  size_t split = m;
  if (helper_ != nullptr && m >= g_split_from.load(std::memory_order_relaxed)) {
    // Equal work: an entry in the members' rows counts 1, one down a column (between the
    // members) 2, two down columns (above both) 3.
    const size_t n1 = pass_qlo_, n2 = pass_qhi_ - pass_qlo_ - 1, n3 = m - pass_qhi_ - 1;
    const size_t half = (n1 + 2 * n2 + 3 * n3) / 2;
    if (half <= n1)
      split = half;
    else if (half <= n1 + 2 * n2)
      split = pass_qlo_ + 1 + (half - n1) / 2;
    else
      split = pass_qhi_ + 1 + (half - n1 - 2 * n2) / 3;
    split = std::clamp<size_t>(split, 1, m - 1);
  }
  const size_t part_count = split < m ? 2 : 1;
  first.q0 = 0;
  first.q1 = split;
  if (part_count == 2) {
    second.q0 = split;
    second.q1 = m;
    helper_->Start([](void* self) { static_cast<Clustering*>(self)->RunPart(1); }, this);
  }
  RunPart(0);
  if (part_count == 2) helper_->Wait();
  bool pair_only = true;
  for (size_t k = 0; k < part_count; ++k) pair_only = pair_only && parts_[k].pair_only;
  if (!pair_only) {
    // More members join: put back what each part wrote before its first tie, and make the sums
    // the parts did not keep there (stores of extended values are the dear part of the pass).
    for (size_t k = 0; k < part_count; ++k) {
      const PassPart& part = parts_[k];
      for (size_t q = part.q0; q < part.q1; ++q) {
        const uint32_t t = sl[q];
        if (t >= part.first_tie) break;
        if (t == x || t == y) continue;
        std::memcpy(At(new_slot, t), &saved_[t], sizeof(Entry));
        long double sum = 0.0L + D(x, t);
        sum += D(y, t);
        sum_[t] = sum;
      }
    }
    if (exact_ != nullptr) {
      // The slots near the smallest distance, on their exact values: tied to x, else to y.
      for (size_t k = 0; k < part_count; ++k) {
        for (const uint32_t t : parts_[k].near) {
          if (ExactTie(D(x, t), x, t))
            parts_[k].tied_x.push_back(t);
          else if (ExactTie(D(y, t), y, t))
            parts_[k].tied_y.push_back(t);
          else
            continue;
          in_set_[t] = 1;
        }
      }
    }
    // Those tied to x first, then those tied to y, each in identifier order.
    for (auto list : {&PassPart::tied_x, &PassPart::tied_y}) {
      found_.clear();
      for (size_t k = 0; k < part_count; ++k)
        found_.insert(found_.end(), (parts_[k].*list).begin(), (parts_[k].*list).end());
      AppendInIdOrder(members, 0);
    }
  } else {
    pair_best_ = first.best;
    pair_best_slot_ = first.best_slot;
    if (part_count == 2 && second.best_slot != 0 &&
        Better(second.best, second.best_slot, pair_best_, pair_best_slot_)) {
      pair_best_ = second.best;
      pair_best_slot_ = second.best_slot;
    }
    if (exact_ != nullptr)
      for (size_t k = 0; k < part_count; ++k)
        row_near_.insert(
            row_near_.end(), parts_[k].near_best.begin(),
            parts_[k].near_best.begin() + static_cast<std::ptrdiff_t>(parts_[k].near_best_count));
  }
  // Otherwise the new row is made again once all members are known.
  return pair_only;
}

// The pair pass over the active slots at positions [q0, q1) of slots_ (see FusedPairPass). It
// runs as a pass that writes the new row until the first tie, then as one that only sums; each
// has its own loops, so that the common one tests nothing but the tie.
template <class Entry>
void Clustering<Entry>::RunPart(size_t k) {
  PassPart& part = parts_[k];
  part.tied_x.clear();
  part.tied_y.clear();
  part.near.clear();
  part.near_best_count = 0;
  part.first_tie = n_ + 1;
  part.pair_only = true;
  part.best = kInf;
  part.best_slot = 0;
  const bool exact = exact_ != nullptr;
  const size_t tie = vector_pass_ ? (exact ? VectorWalk<true>(part) : VectorWalk<false>(part))
                     : exact      ? WalkPart<true, true>(part, part.q0, part.q1)
                                  : WalkPart<true, false>(part, part.q0, part.q1);
  if (tie == part.q1) return;
  part.first_tie = slots_[tie];
  part.pair_only = false;
  if (exact)
    WalkPart<false, true>(part, tie + 1, part.q1);
  else
    WalkPart<false, false>(part, tie + 1, part.q1);
}

// The writing walk of a part in vector lanes, handing the groups of four it does not take (a
// tie, values outside its range; with exact ties, values near the smallest distance or the new
// row's minimum) to the plain walk. Returns the position of the first tie, or q1 when there is
// none.
template <class Entry>
template <bool kExact>
size_t Clustering<Entry>::VectorWalk(PassPart& part) {
  upgma_pass::MeanWalk walk;
  walk.triangle = reinterpret_cast<unsigned char*>(w_);
  walk.packed = std::is_same_v<Entry, Packed>;
  walk.slots = slots_.data();
  walk.count = slots_.size();
  walk.qlo = pass_qlo_;
  walk.qhi = pass_qhi_;
  walk.end = part.q1;
  walk.lo = std::min(pass_x_, pass_y_);
  walk.hi = std::max(pass_x_, pass_y_);
  walk.ids = id_.data();
  walk.saved = reinterpret_cast<unsigned char*>(saved_.data());
  // Ties are found by their bits, and -0 equals the +0 the lanes hold.
  const long double tie = pass_d_min_ == 0 ? 0.0L : pass_d_min_;
  ReadParts(&tie, walk.tie_significand, walk.tie_exponent);
  // The prefix of a value v >= 0 (+0 for -0).
  const auto prefix = [](long double v) {
    v = v == 0 ? 0.0L : v;
    uint64_t significand;
    uint16_t exponent;
    ReadParts(&v, significand, exponent);
    return Prefix(exponent, significand);
  };
  if constexpr (kExact) {
    // The range the plain walk takes as near the smallest distance; the lanes hold values >= 0.
    walk.exact = true;
    const long double reach = 2 * exact_->Reach(pass_d_min_);
    const long double low = pass_d_min_ - reach, high = pass_d_min_ + reach;
    walk.tie_low = low > 0 ? prefix(low) : 0;
    walk.tie_high = high >= 0 ? prefix(high) : 0;
    if (!(high >= 0)) walk.tie_low = 1;  // none
  }
  size_t q = part.q0;
  // A run of groups the vector walk cannot take (values outside its range) gets longer plain
  // stretches, so that such data costs little more than the plain walk.
  size_t stretch = 4;
  for (;;) {
    // The lanes order the minimum by its bits, which only holds for +0, positive and +Inf.
    if (std::signbit(part.best) || std::isnan(part.best))
      return WalkPart<true, kExact>(part, q, part.q1);
    ReadParts(&part.best, walk.best_significand, walk.best_exponent);
    walk.best_slot = part.best_slot;
    // As the plain walk's bound of the candidates for the row's minimum.
    if constexpr (kExact) {
      walk.tolerance = exact_->Tolerance();
      walk.best_limit = upgma_pass::BestLimit(part.best, walk.tolerance);
      walk.near = part.near_best.data();
      walk.near_count = part.near_best_count;
    }
    const size_t stop = upgma_pass::Walk(walk, q);
    if constexpr (kExact) part.near_best_count = walk.near_count;
    if (walk.best_slot != part.best_slot) {
      part.best = 0;
      WriteParts(&part.best, walk.best_significand, walk.best_exponent);
      part.best_slot = walk.best_slot;
    }
    if (stop >= part.q1) return part.q1;
    stretch = stop == q ? std::min<size_t>(2 * stretch, 256) : 4;
    const size_t end = std::min(stop + stretch, part.q1);
    const size_t tied = WalkPart<true, kExact>(part, stop, end);
    if (tied < end) return tied;
    q = end;
  }
}

// Visits the active slots at positions [from, to) of slots_. Writing (kWrite) it stops at the
// first slot tied to a member, after summing it, and returns its position (`to`: none), and
// carries the part's minimum on; otherwise it sums every slot and returns `to`.
template <class Entry>
template <bool kWrite, bool kExact>
size_t Clustering<Entry>::WalkPart(PassPart& part, size_t from, size_t to) {
  const uint32_t x = pass_x_, y = pass_y_, new_slot = std::max(x, y);
  const long double d_min = pass_d_min_;
  // Values equal to d_min have its significand: comparing that as an integer keeps the two
  // extended comparisons off the common path.
  uint64_t d_significand;
  std::memcpy(&d_significand, &d_min, 8);
  const size_t m = slots_.size();
  const uint32_t* sl = slots_.data();
  // The new row's minimum so far and its first slot (writing only).
  long double best = part.best;
  uint32_t best_slot = part.best_slot;
  // With exact ties: values from d_lo to d_hi may tie, and values up to best_limit may be the
  // new row's minimum (wide bounds: the candidates are decided after the pass).
  long double d_lo = 0, d_hi = 0, best_limit = kInf;
  if constexpr (kExact) {
    const long double reach = 2 * exact_->Reach(d_min);
    d_lo = d_min - reach;
    d_hi = d_min + reach;
    best_limit = best + 2 * exact_->Reach(best);
  }
  // Returns true at a slot tied to a member (a new member: the pass stops writing there).
  const auto visit = [&](uint32_t t, Entry* ex, Entry* ey) {
    uint64_t sx, sy;
    std::memcpy(&sx, ex, 8);
    std::memcpy(&sy, ey, 8);
    const long double vx = Get(ex);
    long double sum = 0.0L + vx;
    const long double vy = Get(ey);
    sum += vy;
    bool tied = false;
    if constexpr (kExact) {
      // Decided after the pass, on the exact values (which take the caller's thread).
      (void)sx;
      (void)sy;
      if ((vx >= d_lo && vx <= d_hi) || (vy >= d_lo && vy <= d_hi)) [[unlikely]] {
        part.near.push_back(t);
        tied = true;
      }
    } else if (((sx == d_significand) | (sy == d_significand)) && (vx == d_min || vy == d_min) &&
               !in_set_[t]) [[unlikely]] {
      in_set_[t] = 1;
      (vx == d_min ? part.tied_x : part.tied_y).push_back(t);
      tied = true;
    }
    if (!kWrite || tied) {
      sum_[t] = sum;
      return tied;
    }
    // The new cluster takes the higher slot of the two, so its entry with t is the one of that
    // member, read just before.
    Entry* entry = x == new_slot ? ex : ey;
    const long double v = sum * 0.5L;               // exactly sum / 2, without a division
    std::memcpy(&saved_[t], entry, sizeof *entry);  // a plain copy, not an x87 load and store
    Put(entry, v);
    if constexpr (kExact) {
      // Every slot that came within rounding of the minimum so far is a candidate.
      if (v <= best_limit) [[unlikely]] {
        part.near_best[part.near_best_count++] = t;
        if (Better(v, t, best, best_slot)) {
          best = v;
          best_slot = t;
          best_limit = best + 2 * exact_->Reach(best);
        }
      }
    } else if (v <= best && Better(v, t, best, best_slot)) [[unlikely]] {
      // One comparison on the common path: most values are above the row's minimum so far.
      best = v;
      best_slot = t;
    }
    return false;
  };
  // The active slots fall in three runs: below both members (both entries in the members' rows,
  // read in address order), between them (one entry down the lower member's column) and above
  // both (two entries in each later row). Members' own sums are never read.
  const uint32_t lo = std::min(x, y);
  const size_t qlo = pass_qlo_, qhi = pass_qhi_;
  Entry* const row_x = w_ + Row(x) - 1;
  Entry* const row_y = w_ + Row(y) - 1;
  Entry* const row_n = w_ + Row(new_slot) - 1;
  // Bounds and base in locals: the saved copies are plain memory copies, after which members
  // would be read again.
  Entry* const w = w_;
  const size_t q1 = to;
  const auto walk = [&]() -> size_t {
    size_t q = from;
    for (const size_t end = std::min(q1, qlo); q < end; ++q)
      if (visit(sl[q], row_x + sl[q], row_y + sl[q]) && kWrite) return q;
    q = std::max(q, qlo + 1);
    for (const size_t end = std::min(q1, qhi); q < end; ++q) {
      if (q + kAhead < m) __builtin_prefetch(w + Row(sl[q + kAhead]) + lo - 1, 1);
      const uint32_t t = sl[q];
      Entry* down = w + Row(t) + lo - 1;
      if ((x == lo ? visit(t, down, row_n + t) : visit(t, row_n + t, down)) && kWrite) return q;
    }
    for (q = std::max(q, qhi + 1); q < q1; ++q) {
      if (q + kAhead < m) {
        Entry* ahead = w + Row(sl[q + kAhead]) - 1;
        __builtin_prefetch(ahead + lo, 1);
        __builtin_prefetch(ahead + new_slot, 1);
      }
      Entry* row_t = w + Row(sl[q]) - 1;
      if (visit(sl[q], row_t + x, row_t + y) && kWrite) return q;
    }
    return q1;
  };
  const size_t stop = walk();
  if constexpr (kWrite) {
    part.best = best;
    part.best_slot = best_slot;
  }
  return stop;
}

template <class Entry>
long double Clustering<Entry>::Height(uint32_t k) const {
  long double height = 0;
  while ((*nodes_)[k].children > 0) {
    k = first_child_[k];
    height += (*nodes_)[k].length;
  }
  return height;
}

template <class Entry>
bool Clustering<Entry>::Run(const SimilarityMatrix& matrix, bool similarities, NodeTable& nodes,
                            uint16_t n, const LabelList& labels, Reporter& reporter,
                            TriangleBuffer& buffer, ExactValues* exact) {
  nodes.Clear();
  if (n < 2) {
    reporter.Error(kTooFewForTree);
    return false;
  }
  if (n > kMaxTreeIndividuals) {
    reporter.Error(TooManyForTreeMessage());
    return false;
  }
  if (matrix.v.size() != TriangleSize(n))
    throw std::invalid_argument("UPGMA: the matrix does not hold n(n+1)/2 entries");
  w_ = static_cast<Entry*>(buffer.Reserve(matrix.v.size() * sizeof(Entry)));
  source_ = matrix.v.data();
  one_minus_ = similarities;
  nodes_ = &nodes;
  n_ = n;
  labels_ = &labels;
  reporter_ = &reporter;
  // A helper for the pair passes of large matrices, where threads are to be had.
  std::unique_ptr<HelperThread> helper;
  if (AvailableThreads() >= 2 && n >= g_split_from.load(std::memory_order_relaxed))
    helper = std::make_unique<HelperThread>();
  helper_ = helper.get();
  exact_ = exact;
  if (exact_ != nullptr) exact_->Start(source_, one_minus_, n);
  vector_pass_ = VectorPass();
  const bool ok = Cluster();
  helper_ = nullptr;
  return ok;
}

template <class Entry>
void Clustering<Entry>::CopyRows() {
  const uint32_t n = n_;
  // Rows a0 + 1 .. a1: each row is copied (as plain memory when no arithmetic is asked for),
  // then its minimum is taken while the row is still in the cache.
  const auto copy = [this](uint32_t a0, uint32_t a1) {
    for (uint32_t a = a0 + 1; a <= a1; ++a) {
      const long double* from = source_ + Row(a);
      Entry* r = w_ + Row(a);
      if (one_minus_) {
        upgma_pass::OneMinus(from, reinterpret_cast<unsigned char*>(r), sizeof(Entry), a);
      } else if constexpr (sizeof(Entry) == sizeof(long double)) {
        std::memcpy(r, from, static_cast<size_t>(a) * sizeof(long double));
      } else {
        for (uint32_t b = 0; b < a; ++b) std::memcpy(r + b, from + b, sizeof(Entry));
      }
      FirstMinimum(r, a - 1, mind_[a], nn_[a], &kept_[static_cast<size_t>(a) * kKept],
                   kept_count_[a]);
      kept_next_[a] = 1;
    }
  };
  // A fresh working triangle is mostly the kernel clearing its pages on first touch (seconds for
  // gigabytes), so a large one is copied in bands of equal area on all threads. Rows are
  // independent: the result is the same on any number of threads.
  const unsigned threads = AvailableThreads();
  if (threads <= 1 || TriangleSize(n) < kThreadedCopyEntries) {
    copy(0, n);
    return;
  }
  const size_t bands = 4 * static_cast<size_t>(threads);
  const std::vector<size_t> start = TriangleBands(n, bands);
  ParallelFor(bands, threads, [&](size_t k) {
    copy(static_cast<uint32_t>(start[k]), static_cast<uint32_t>(start[k + 1]));
  });
}

template <class Entry>
bool Clustering<Entry>::Cluster() {
  const uint32_t n = n_;
  id_.assign(n + 1, 0);
  active_.assign(n + 1, 0);
  nn_.assign(n + 1, 0);
  mind_.assign(n + 1, kInf);
  if (exact_ != nullptr) mind_id_.assign(n + 1, 0);
  kept_.resize((n + 1) * size_t{kKept});
  kept_count_.assign(n + 1, 0);
  kept_next_.assign(n + 1, 0);
  slots_.clear();
  slots_.reserve(n);
  // The pass's lists never grow past n, so a pass on the helper never allocates.
  for (auto* list : {&found_, &parts_[0].tied_x, &parts_[0].tied_y, &parts_[1].tied_x,
                     &parts_[1].tied_y, &parts_[0].near, &parts_[1].near})
    list->reserve(n + 1);
  if (exact_ != nullptr)
    for (PassPart& part : parts_) part.near_best.resize(n + 1);
  in_set_.assign(n + 1, 0);
  sum_.assign(n + 1, 0);
  saved_.assign(n + 1, Entry{});
  first_child_.assign(2 * static_cast<size_t>(n) + 1, 0);
  hpos_.assign(n + 1, 0);
  order_.clear();
  order_.reserve(n);
  heap_.clear();
  heap_.reserve(n);

  CopyRows();
  for (uint32_t a = 1; a <= n; ++a) {
    id_[a] = a;
    active_[a] = 1;
    order_.push_back(a);
    slots_.push_back(a);
    heap_.push_back(a);
    hpos_[a] = a - 1;
  }
  for (size_t i = heap_.size() / 2; i-- > 0;) SiftDown(i);

  std::vector<uint32_t>& members = members_;
  members.reserve(n);
  while (order_.size() > 1) {
    // The smallest distance and the first pair holding it, in matrix order.
    uint32_t a = heap_[0];
    while (!NeighbourValid(a)) {
      RefreshRow(a);
      Resift(a);
      a = heap_[0];
    }
    if (exact_ != nullptr) a = ExactFirstRow(a);
    const long double d_min = mind_[a];
    if (nn_[a] == 0 || !(d_min < 1000)) {
      // No entry below the starting value 1000: the search gives 0, which no entry equals.
      reporter_->Error(kShortestDistError);
      reporter_->Error(kNothingFoundError);
      return false;
    }
    if (nn_[a] == a) {
      reporter_->Error(kIllegalPairError);
      return false;
    }

    // The merge set: the first pair, then breadth first through the pairs tied at d_min. A
    // member's tied partners, in the order of the pairs in matrix order, are its partners in
    // increasing identifier order. Each member's distances are read once, and the same pass
    // sums them for the new row, member by member in merge-set order.
    //
    // The first two members are read in one pass, which also writes the new row as if no third
    // member joined (the common case): the column walks are the cost of a step, and this way
    // each row below is visited once instead of three times. A tie found on the way means more
    // members: the entries overwritten so far are put back where the clustering still reads
    // them, and the new row is made again below.
    tie_id_a_ = id_[a];
    tie_id_b_ = id_[nn_[a]];
    row_near_.clear();
    members.clear();
    members.push_back(a);
    members.push_back(nn_[a]);
    in_set_[a] = in_set_[nn_[a]] = 1;
    const uint32_t new_slot = std::max(a, nn_[a]);
    const bool pair_only = FusedPairPass(a, nn_[a], d_min, new_slot, members);
    for (size_t k = 2; k < members.size(); ++k) {
      const uint32_t x = members[k];
      const size_t rx = Row(x);
      const size_t m = slots_.size();
      const uint32_t* sl = slots_.data();
      found_.clear();
      for (size_t q = 0; q < m; ++q) {
        // Entries below row x lie one per row; ask for them well ahead.
        if (q + kAhead < m && sl[q + kAhead] > x)
          __builtin_prefetch(&w_[Row(sl[q + kAhead]) + x - 1]);
        const uint32_t t = sl[q];
        if (t == x) continue;
        const long double v = Get(t < x ? w_ + rx + t - 1 : w_ + Row(t) + x - 1);
        sum_[t] += v;
        if (!in_set_[t] && (exact_ == nullptr ? v == d_min : ExactTie(v, x, t))) {
          in_set_[t] = 1;
          found_.push_back(t);
        }
      }
      AppendInIdOrder(members, 0);
    }
    const size_t s = members.size();

    // Height: half the mean distance over all pairs of members.
    long double pair_sum = 0;
    for (size_t p = 0; p < s; ++p)
      for (size_t q = p + 1; q < s; ++q) pair_sum += D(members[p], members[q]);
    const size_t pairs = s * (s - 1) / 2;
    const long double h = pair_sum / static_cast<long double>(2 * pairs);

    // Nodes: leaves first get their own nodes in merge-set order, then the new internal node.
    uint32_t leaves = 0;
    for (const uint32_t x : members) leaves += id_[x] <= n;
    const auto new_node = static_cast<uint16_t>(nodes_->Count() + leaves + 1);
    uint16_t first_child = new_node;
    for (const uint32_t x : members) {
      uint16_t node;
      if (id_[x] <= n) {
        node = nodes_->Add(LeafLabel(*labels_, id_[x]), h, new_node, 0);
      } else {
        node = static_cast<uint16_t>(id_[x] - n);
        TreeNode& joined = (*nodes_)[node];
        joined.label = kJoinedNodeLabel;
        joined.length = h - Height(node);
        joined.parent = new_node;
      }
      first_child = std::min(first_child, node);
    }
    nodes_->Add(kNewNodeLabel, 0, 0, static_cast<uint16_t>(s));
    first_child_[new_node] = first_child;
    if (exact_ != nullptr) {
      member_ids_.clear();
      for (const uint32_t x : members) member_ids_.push_back(id_[x]);
      exact_->AddCluster(new_node, member_ids_);
    }

    // The members leave; the others keep their order.
    for (const uint32_t x : members) {
      active_[x] = 0;
      in_set_[x] = 0;
      HeapRemove(x);
    }
    // Both lists are sorted (by identifier, by slot): the members are found by bisection and
    // the runs between them move once.
    positions_.clear();
    for (const uint32_t x : members) {
      positions_.push_back(static_cast<uint32_t>(
          std::lower_bound(order_.begin(), order_.end(), id_[x],
                           [this](uint32_t t, uint32_t id) { return id_[t] < id; }) -
          order_.begin()));
    }
    ErasePositions(order_, positions_);
    positions_.clear();
    for (const uint32_t x : members) {
      if (x == new_slot) continue;  // the new cluster keeps that slot
      positions_.push_back(static_cast<uint32_t>(std::lower_bound(slots_.begin(), slots_.end(), x) -
                                                 slots_.begin()));
    }
    ErasePositions(slots_, positions_);

    // The new cluster's row: the plain mean over the members, each counting once.
    const size_t rn = Row(new_slot);
    long double best = pair_best_;
    uint32_t best_slot = pair_best_slot_;
    const size_t m = pair_only ? 0 : slots_.size();
    if (!pair_only) best = kInf, best_slot = 0;
    const long double divisor = static_cast<long double>(s);
    long double best_limit = exact_ != nullptr ? best + 2 * exact_->Reach(best) : kInf;
    const uint32_t* sl = slots_.data();
    for (size_t q = 0; q < m; ++q) {
      if (q + kAhead < m && sl[q + kAhead] > new_slot)
        __builtin_prefetch(&w_[Row(sl[q + kAhead]) + new_slot - 1], 1);
      const uint32_t t = sl[q];
      if (t == new_slot) continue;
      const long double v = sum_[t] / divisor;
      Put(t < new_slot ? w_ + rn + t - 1 : w_ + Row(t) + new_slot - 1, v);
      if (exact_ != nullptr) [[unlikely]] {
        // Every slot that came within rounding of the minimum so far is a candidate.
        if (v <= best_limit) {
          row_near_.push_back(t);
          if (Better(v, t, best, best_slot)) {
            best = v;
            best_slot = t;
            best_limit = best + 2 * exact_->Reach(best);
          }
        }
      } else if (Better(v, t, best, best_slot)) {
        best = v;
        best_slot = t;
      }
    }
    Put(w_ + rn + new_slot - 1, 0);
    id_[new_slot] = n + new_node;
    if (exact_ != nullptr) {
      if (best_slot != 0) ExactRowMinimum(new_slot, best, best_slot);
      mind_id_[new_slot] = best_slot != 0 ? id_[best_slot] : 0;
    }
    active_[new_slot] = 1;
    order_.push_back(new_slot);
    mind_[new_slot] = best;
    nn_[new_slot] = best_slot;
    kept_count_[new_slot] = 0;
    HeapPush(new_slot);
  }

  TreeNode& root = (*nodes_)[static_cast<unsigned>(nodes_->Count())];
  root.label = kRootLabel;
  root.length = 0;
  root.parent = 0;
  return true;
}

}  // namespace

namespace upgma_pass {

// With s = m 2^(e - 16383 - 63) and the integer bit of m set:
//  - s in [0.5, 1) (e = 16382): 1 - s = (2^64 - m) 2^-64 exactly; shifted up to its integer bit.
//  - s below 0.5, d = 16382 - e from 1 to 64: 2^64 (1 - s) = 2^64 - m / 2^d. The integer part
//    is 2^64 - 1 - (m >> d) and the fraction 1 - f, f being the bits shifted out, unless there
//    are none (then 2^64 - (m >> d) exactly). It lies in [0.5, 1): rounded to nearest, ties to
//    even, it gives a significand of 64 bits, or 2^64 (the value 1) from d = 64 on.
//  - from d = 65 on s is below half a unit of 1 - s in the last place: 1 - s rounds to 1.
void OneMinus(const long double* s, unsigned char* out, size_t stride, size_t count) {
  constexpr uint64_t kTop = uint64_t{1} << 63;
  constexpr uint16_t kHalf = 0x3ffe, kOne = 0x3fff;
  for (size_t k = 0; k < count; ++k, out += stride) {
    uint64_t m;
    uint16_t e;
    ReadParts(s + k, m, e);
    uint64_t significand;
    uint16_t exponent;
    if (e <= kHalf && e >= kHalf - 64 && (m & kTop) != 0) [[likely]] {
      // Both forms computed and one kept: which applies follows the data, not a pattern.
      const uint64_t r = 0 - m;
      const int lead = __builtin_clzll(r | 1);
      const unsigned d = kHalf - e;
      const uint64_t high = d < 64 ? m >> (d & 63) : 0;
      const uint64_t low = m << ((64 - d) & 63);
      const uint64_t whole = ~high;
      const uint64_t rounded =
          whole + static_cast<uint64_t>(low < kTop || (low == kTop && (whole & 1) != 0));
      significand = d == 0 ? r << lead : low == 0 ? 0 - high : rounded;
      exponent = static_cast<uint16_t>(d == 0 ? kHalf - lead : kHalf);
      if (d != 0 && low != 0 && rounded == 0) [[unlikely]] {
        significand = kTop;  // rounded up to 1
        exponent = kOne;
      }
    } else if (e < kHalf - 64 && (e == 0 || (m & kTop) != 0)) {
      significand = kTop;  // 0, denormal and tiny values: 1
      exponent = kOne;
    } else if (e == kOne && m == kTop) {
      significand = 0;  // 1: +0
      exponent = 0;
    } else {
      Put(reinterpret_cast<Packed*>(out), 1 - s[k]);
      continue;
    }
    WriteParts(out, significand, exponent);
  }
}

}  // namespace upgma_pass

#if !defined(VELK_X86_KERNELS)
// Without the vector lanes every pass takes the plain walk.
namespace upgma_pass {
bool Available() { return false; }
size_t Walk(MeanWalk&, size_t from) { return from; }
void Means(const long double*, const long double*, long double*, bool* done, size_t count) {
  std::fill(done, done + count, false);
}
}  // namespace upgma_pass
#endif

// The fraction p / q with q <= kMaxQuotientDenominator that v was rounded from lies within 2^-64
// of v, much nearer than 1 / (2 q^2), so it is a convergent of v's continued fraction, and the
// next convergent's denominator is far past the bound: the last convergent within the bound is
// the candidate, and rounding it again must give v.
bool QuotientOf(long double v, uint64_t& p, uint64_t& q) {
  if (!(v >= 0 && v <= 1)) return false;
  if (v == 0) {
    p = 0;
    q = 1;
    return true;
  }
  int e = 0;
  const auto m = static_cast<uint64_t>(std::ldexp(std::frexp(v, &e), 64));
  const int k = 64 - e;  // v = m / 2^k
  if (k > 127) return false;
  using Wide = unsigned __int128;
  constexpr uint64_t kMax = kMaxQuotientDenominator;
  Wide r0 = m, r1 = Wide{1} << k;
  uint64_t p2 = 0, p1 = 1, q2 = 1, q1 = 0;
  while (r1 != 0) {
    const Wide a = r0 / r1;
    if (q1 != 0 && a > (kMax - q2) / q1) break;
    const auto next_q = static_cast<uint64_t>(a * q1 + q2);
    if (next_q > kMax) break;
    const auto next_p = static_cast<uint64_t>(a * p1 + p2);
    p2 = p1;
    p1 = next_p;
    q2 = q1;
    q1 = next_q;
    const Wide rest = r0 - a * r1;
    r0 = r1;
    r1 = rest;
  }
  if (q1 == 0) return false;
  p = p1;
  q = q1;
  return static_cast<long double>(p) / static_cast<long double>(q) == v;
}

struct UPGMAWorkspace::Impl {
  TriangleBuffer buffer;
  Clustering<long double> plain;
  Clustering<Packed> packed;
  ExactValues exact;

  bool Run(const SimilarityMatrix& matrix, bool similarities, NodeTable& nodes, uint16_t n,
           const LabelList& labels, Reporter& reporter, EntryKind kind) {
    size_t packed_from = g_packed_from_bytes.load();
    if (packed_from == kPackedFromDefault)
      packed_from = VectorPass() ? kPackedFromBytes : kPackedFromBytesUnitOnly;
    ExactValues* values = kind == EntryKind::CountQuotients ? &exact : nullptr;
    const bool ok =
        matrix.v.size() * sizeof(long double) >= packed_from
            ? packed.Run(matrix, similarities, nodes, n, labels, reporter, buffer, values)
            : plain.Run(matrix, similarities, nodes, n, labels, reporter, buffer, values);
    exact.Start(nullptr, false, 0);  // the values of one run are of no use to the next
    return ok;
  }
};

size_t SetUPGMAPackedBytes(size_t bytes) { return g_packed_from_bytes.exchange(bytes); }

size_t SetUPGMASplitFrom(size_t active) {
  return g_split_from.exchange(std::max<size_t>(active, 2));
}

bool SetUPGMAVectorPass(bool on) { return g_vector_pass.exchange(on); }

UPGMAWorkspace::UPGMAWorkspace() : impl_(std::make_unique<Impl>()) {}
UPGMAWorkspace::~UPGMAWorkspace() = default;

bool RunUPGMA(const SimilarityMatrix& matrix, bool similarities, NodeTable& nodes, uint16_t n,
              const LabelList& labels, Reporter& reporter, UPGMAWorkspace* workspace,
              EntryKind kind) {
  if (workspace != nullptr)
    return workspace->impl_->Run(matrix, similarities, nodes, n, labels, reporter, kind);
  UPGMAWorkspace own;
  return own.impl_->Run(matrix, similarities, nodes, n, labels, reporter, kind);
}

bool UPGMA(const SimilarityMatrix& distances, NodeTable& nodes, uint16_t n, const LabelList& labels,
           Reporter& reporter, UPGMAWorkspace* workspace, EntryKind kind) {
  return RunUPGMA(distances, false, nodes, n, labels, reporter, workspace, kind);
}

bool UPGMAOfSimilarities(const SimilarityMatrix& similarities, NodeTable& nodes, uint16_t n,
                         const LabelList& labels, Reporter& reporter, UPGMAWorkspace* workspace,
                         EntryKind kind) {
  return RunUPGMA(similarities, true, nodes, n, labels, reporter, workspace, kind);
}

}  // namespace velk
