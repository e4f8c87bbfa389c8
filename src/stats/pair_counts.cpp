/*
 * Counts how the codes of two individuals coincide, either cell by cell over a DataSet or from a
 * packed form that holds one presence and one absence bitset per individual. It also probes the
 * processor at run time to pick a pair-count kernel. Pack puts both bitsets in one 64-byte-aligned
 * block, presence half first, with lane groups interleaved as pair_counts_kernel.h lays out, and
 * Code reads single cells back from it. KernelIsaSupported probes the processor, BestKernelIsa
 * caches the widest supported set on its first call, and KernelFor turns a set into its function
 * pointer.
 */
#include "stats/pair_counts.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velk {

uint32_t PairCount(const DataSet& d, unsigned a, unsigned b, uint8_t x, uint8_t y) {
  uint32_t count = 0;
  // Loci run from 1 through LocusCount inclusive, matching the from-1 indices the header gives for
  // individuals.
  for (unsigned l = 1; l <= d.LocusCount; ++l)
    if (d.CellAt(a, l) == x && d.CellAt(b, l) == y) ++count;
  return count;
}

// Makes nine full passes over the loci, one per code pair; the packed kernels replace this in the
// fills.
PairCounts CountPair(const DataSet& d, unsigned a, unsigned b) {
  PairCounts c;
  c.c11 = PairCount(d, a, b, kPresent, kPresent);
  c.c10 = PairCount(d, a, b, kPresent, kAbsent);
  c.c01 = PairCount(d, a, b, kAbsent, kPresent);
  c.c00 = PairCount(d, a, b, kAbsent, kAbsent);
  c.c19 = PairCount(d, a, b, kPresent, kMissing);
  c.c91 = PairCount(d, a, b, kMissing, kPresent);
  c.c09 = PairCount(d, a, b, kAbsent, kMissing);
  c.c90 = PairCount(d, a, b, kMissing, kAbsent);
  c.c99 = PairCount(d, a, b, kMissing, kMissing);
  return c;
}

// ---------------------------------------------------------------------------------------------
// Packing.

namespace {

static_assert(std::endian::native == std::endian::little,
              "the packing reads eight cells as one little-endian word");

// Masking with this keeps only bit 0 of each byte, so every byte becomes 0 or 1.
constexpr uint64_t kByteOnes = 0x0101010101010101ull;

// Transposes an 8 x 8 byte matrix held as eight words (row r = word r, column k = byte k):
// afterwards word k holds what byte k of every row held. Swaps 4 x 4, 2 x 2, then 1 x 1 blocks.
void TransposeBytes8(uint64_t m[8]) {
  for (int r = 0; r < 4; ++r) {
    // The rows are XOR-swapped: t holds the bits where row r's upper half and row r + 4's lower
    // half differ, and XOR-ing t into both exchanges the two halves.
    const uint64_t t = ((m[r] >> 32) ^ m[r + 4]) & 0x00000000FFFFFFFFull;
    m[r] ^= t << 32;
    m[r + 4] ^= t;
  }
  for (int r : {0, 1, 4, 5}) {
    const uint64_t t = ((m[r] >> 16) ^ m[r + 2]) & 0x0000FFFF0000FFFFull;
    m[r] ^= t << 16;
    m[r + 2] ^= t;
  }
  for (int r : {0, 2, 4, 6}) {
    const uint64_t t = ((m[r] >> 8) ^ m[r + 1]) & 0x00FF00FF00FF00FFull;
    m[r] ^= t << 8;
    m[r + 1] ^= t;
  }
}

}  // namespace

void PackedBands::FreeDeleter::operator()(uint64_t* p) const { std::free(p); }

PackedBands::PackedBands(const DataSet& d)
    : PackedBands(d.DataMatrix.data(), d.IndivCount, d.LocusCount) {}

// Eight individuals of one locus are eight consecutive bytes of the matrix. For each code the
// bytes become 0/1 (presence: 1 and not 9, that is bit 0 without bit 3; absence: bit 0 clear),
// eight loci are shifted together so that byte k collects individual k's bits of those eight
// loci, and an 8 x 8 byte transpose turns the eight such words of 64 loci into one word per
// individual. About one operation per cell, against several for a cell-by-cell loop.
PackedBands::PackedBands(const uint8_t* matrix, uint16_t indiv_count, uint32_t locus_count)
    : indivs_(indiv_count), loci_(locus_count) {
  Pack(matrix, nullptr);
}

PackedBands::PackedBands(const uint8_t* matrix, uint16_t indiv_count, const uint32_t* loci,
                         uint32_t locus_count)
    : indivs_(indiv_count), loci_(locus_count) {
  Pack(matrix, loci);
}

void PackedBands::Pack(const uint8_t* matrix, const uint32_t* loci) {
  const uint16_t indiv_count = indivs_;
  const uint32_t locus_count = loci_;
  // For example, 100 loci take 2 words, with bits 100 to 127 left clear, and 10 individuals take 2
  // groups, with lanes 10 to 15 as padding.
  words_ = (locus_count + 63u) / 64u;
  groups_ = (static_cast<uint32_t>(indiv_count) + kLanes - 1) / kLanes;
  const size_t per_code = static_cast<size_t>(groups_) * words_ * kLanes;
  // The size is rounded up to a multiple of 64, as aligned_alloc requires. The 64-byte alignment
  // is what the aligned 512-bit loads of the kernels read.
  const size_t bytes = (2 * per_code * sizeof(uint64_t) + 63) / 64 * 64;
  // With no individuals or no loci, nothing is allocated and presence_ and absence_ stay null;
  // PairWalk treats zero words as all counts being 0.
  if (bytes == 0) return;
  uint64_t* block = static_cast<uint64_t*>(std::aligned_alloc(64, bytes));
  if (block == nullptr) throw std::bad_alloc();
  std::memset(block, 0, bytes);
  storage_.reset(block);
  uint64_t* presence = block;
  uint64_t* absence = block + per_code;
  presence_ = presence;
  absence_ = absence;

  const size_t n = indiv_count;
  for (uint32_t w = 0; w < words_; ++w) {
    const uint32_t l0 = w * 64;
    const uint32_t l_end = l0 + 64 < locus_count ? l0 + 64 : locus_count;
    for (uint32_t g = 0; g < groups_; ++g) {
      const size_t first = static_cast<size_t>(g) * kLanes;
      const size_t lanes = n - first < kLanes ? n - first : kLanes;
      uint64_t p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      uint64_t a[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      for (uint32_t l = l0; l < l_end; ++l) {
        uint64_t cells;
        // The matrix is stored locus by locus, so cell (locus, individual) is at locus * n +
        // individual.
        const size_t source = loci != nullptr ? loci[l] : l;
        const uint8_t* src = matrix + source * n + first;
        if (lanes == kLanes) {
          std::memcpy(&cells, src, 8);
        } else {
          // A short last group is padded with the missing code, which sets neither bit, so the
          // padding lanes count nothing.
          uint8_t pad[8] = {kMissing, kMissing, kMissing, kMissing,
                            kMissing, kMissing, kMissing, kMissing};
          std::memcpy(pad, src, lanes);
          std::memcpy(&cells, pad, 8);
        }
        // Example: if l - l0 is 19, then chunk is 2 and bit is 3. Byte k of p[2] gets individual
        // k's bit at position 3, and after the transpose this becomes bit 19 of p[k], the same
        // position that Code reads as l % 64.
        const unsigned bit = (l - l0) & 7u;
        const unsigned chunk = (l - l0) >> 3;
        // Shifting by 3 moves bit 3 of each byte onto bit 0. The bits it carries in from the next
        // byte land only in bits 5 to 7, which kByteOnes drops.
        p[chunk] |= ((cells & ~(cells >> 3)) & kByteOnes) << bit;
        a[chunk] |= (~cells & kByteOnes) << bit;
      }
      // Before the transpose, byte k of word chunk holds individual k's eight loci; afterwards,
      // word k is individual k's 64 loci.
      TransposeBytes8(p);
      TransposeBytes8(a);
      uint64_t* pw = presence + (static_cast<size_t>(g) * words_ + w) * kLanes;
      uint64_t* aw = absence + (static_cast<size_t>(g) * words_ + w) * kLanes;
      for (unsigned k = 0; k < kLanes; ++k) {
        pw[k] = p[k];
        aw[k] = a[k];
      }
    }
  }
}

uint8_t PackedBands::Code(unsigned i, unsigned l) const {
  // The arguments are from 0: i / kLanes is the group, l / 64 the word, and i % kLanes the lane.
  const size_t at = (static_cast<size_t>(i / kLanes) * words_ + l / 64) * kLanes + i % kLanes;
  const uint64_t bit = 1ull << (l % 64);
  if (presence_[at] & bit) return kPresent;
  if (absence_[at] & bit) return kAbsent;
  return kMissing;
}

// ---------------------------------------------------------------------------------------------
// Choosing the kernel.

bool KernelIsaSupported(KernelIsa isa) {
#if defined(VELK_X86_KERNELS)
  __builtin_cpu_init();  // callers may run before the constructors that would do it
#endif
  switch (isa) {
    case KernelIsa::Generic:
      return true;
#if defined(VELK_X86_KERNELS)
    case KernelIsa::Popcnt:
      return __builtin_cpu_supports("popcnt");
    case KernelIsa::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case KernelIsa::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
#else
    default:
      return false;
#endif
  }
  return false;
}

KernelIsa BestKernelIsa() {
  // The static initialiser runs once, with thread-safe initialisation, trying the widest set first
  // and ending at Generic.
  static const KernelIsa best = [] {
    for (KernelIsa isa : {KernelIsa::Avx512, KernelIsa::Avx2, KernelIsa::Popcnt})
      if (KernelIsaSupported(isa)) return isa;
    return KernelIsa::Generic;
  }();
  return best;
}

const char* KernelIsaName(KernelIsa isa) {
  switch (isa) {
    case KernelIsa::Generic:
      return "generic";
    case KernelIsa::Popcnt:
      return "popcnt";
    case KernelIsa::Avx2:
      return "avx2";
    case KernelIsa::Avx512:
      return "avx512";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

PairKernel KernelFor(KernelIsa isa) {
  // A caller that receives nullptr, like PairWalk, falls back to PairKernelGeneric.
  if (!KernelIsaSupported(isa)) return nullptr;
  switch (isa) {
    case KernelIsa::Generic:
      return PairKernelGeneric;
#if defined(VELK_X86_KERNELS)
    case KernelIsa::Popcnt:
      return PairKernelPopcnt;
    case KernelIsa::Avx2:
      return PairKernelAvx2;
    case KernelIsa::Avx512:
      return PairKernelAvx512;
#else
    default:
      return nullptr;
#endif
  }
  return nullptr;
}

}  // namespace velk
