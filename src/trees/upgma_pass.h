// UPGMA's work on extended values done in integers, with the rounding of the extended-precision
// unit: the pass after each join on processors with AVX2 (the new cluster's row as the means of
// its two members' distances, four entries at a time in vector lanes), and the distances 1 - s
// made from similarities. Internal to trees/upgma.cpp (and its tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velk::upgma_pass {

// What both sides use. It has internal linkage in each file that includes it: the AVX2 file is
// built for other instruction sets, and an inline function the linker merged could take them
// into code that runs on any processor.
namespace {

// How many positions ahead a walk down a column asks for its memory.
constexpr size_t kAhead = 32;

// Index of the start of slot a's row in a working triangle.
constexpr size_t Row(uint32_t a) { return static_cast<size_t>(a) * (a - 1) / 2; }

// Distances are +0, positive or +Inf nearly always. For such values the exponent and then the
// significand, compared as integers, order them as the numbers do, and reading them that way
// needs no extended-precision loads (a chain of those comparisons is what a row scan waits on).
using OrderKey = unsigned __int128;
constexpr OrderKey Key(uint16_t exponent, uint64_t significand) {
  return (OrderKey{exponent} << 64) | significand;
}

// A 64-bit prefix of a key that orders as the key does up to ties: the exponent, then the 48
// significand bits after the explicit integer bit.
constexpr uint64_t Prefix(uint16_t exponent, uint64_t significand) {
  return (uint64_t{exponent} << 48) | ((significand << 1) >> 16);
}

// The significand and the sign-and-exponent word of the extended value at p, as integers; and
// the value at p made from them (the ten bytes only).
inline void ReadParts(const void* p, uint64_t& significand, uint16_t& exponent) {
  std::memcpy(&significand, p, 8);
  std::memcpy(&exponent, static_cast<const unsigned char*>(p) + 8, 2);
}
inline void WriteParts(void* p, uint64_t significand, uint16_t exponent) {
  std::memcpy(p, &significand, 8);
  std::memcpy(static_cast<unsigned char*>(p) + 8, &exponent, 2);
}

}  // namespace

// One part of a pair pass over a working triangle of extended values, in long doubles or packed
// in ten bytes each (slots from 1; row a starts at entry a(a-1)/2 and holds the distances to
// slots 1..a-1, then its diagonal). `lo` and `hi` are the two members' slots, lo < hi; the new
// cluster takes hi, so its entry with a slot t is the one of hi, which gets the mean of the
// entries of lo and hi with t.
struct MeanWalk {
  unsigned char* triangle = nullptr;
  bool packed = false;              // entries of ten bytes, else of sixteen
  const uint32_t* slots = nullptr;  // the active slots in increasing order
  size_t count = 0;                 // of them
  size_t qlo = 0, qhi = 0;          // positions of lo and hi in `slots`
  size_t end = 0;                   // the part ends before this position
  uint32_t lo = 0, hi = 0;
  const uint32_t* ids = nullptr;   // slot -> cluster identifier (the order of equal minima)
  unsigned char* saved = nullptr;  // slot t -> hi's entry with t before it was written
  uint64_t tie_significand = 0;    // the smallest distance, as its two words
  uint16_t tie_exponent = 0;
  // The new row's smallest entry so far (+Inf: none) and its first slot; kept up to date.
  uint64_t best_significand = 0;
  uint16_t best_exponent = 0;
  uint32_t best_slot = 0;
  // With exact ties (`exact`), which the caller decides on exact values: a group is handed back
  // where an entry of a member has a prefix (see Prefix) from tie_low to tie_high (it may tie
  // with the smallest distance; tie_low > tie_high: none does), and the tie fields above go
  // unused. Every slot whose mean is at most best_limit, the best so far plus twice its reach
  // (tolerance times the larger of 1 and the best), may come within rounding of the row's
  // minimum: it goes to near[near_count++] (room for every slot), and the limit follows the
  // best down.
  bool exact = false;
  uint64_t tie_low = 0, tie_high = 0;
  long double best_limit = 0, tolerance = 0;
  uint32_t* near = nullptr;
  size_t near_count = 0;
};

// The bound of the candidates for a minimum `best` >= 0 with exact ties (see MeanWalk).
inline long double BestLimit(long double best, long double tolerance) {
  return best + 2 * (tolerance * (best > 1 ? best : 1.0L));
}

// Whether the processor runs the functions below.
bool Available();

// Walks the part's positions from `from` on (members skipped) four slots at a time, writing the
// new row, the saved entries and the row's minimum, and stops at the first group of four it
// does not write: one holding an entry equal to the smallest distance (with exact ties: one
// near it, or near the row's minimum), or one outside the values it computes exactly (+0, and
// positive normal values with exponents clear of both ends of the range; distances nearly
// always are). Returns that group's first position, or `end` when it wrote everything. The best
// so far must be +0, positive or +Inf.
size_t Walk(MeanWalk& walk, size_t from);

// 1 - s[k] for k < count, rounded as the extended-precision unit rounds it, into the entries at
// `out`, `stride` bytes apart (16 for long doubles, whose padding it leaves alone, or 10). Any
// processor: similarities in [0, 1] are worked out in integers, other values by the unit.
void OneMinus(const long double* s, unsigned char* out, size_t stride, size_t count);

// For tests: (a[k] + b[k]) / 2 for k < count as Walk makes them, and in `done[k]` whether
// it would make that one (out[k] is left alone otherwise).
void Means(const long double* a, const long double* b, long double* out, bool* done, size_t count);

}  // namespace velk::upgma_pass
