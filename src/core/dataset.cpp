/*
 * Implements the data set's counting, labelling, copying and release helpers over the matrix
 * stored locus by locus. Each locus is a contiguous run of IndivCount cells, so work per locus is
 * one span, while work per individual strides by IndivCount. The original copy and the group and
 * locus reserves are separate vectors that these methods fill or release.
 */
#include "core/dataset.h"

#include <algorithm>
#include <cstddef>

namespace velk {

uint32_t DataSet::CountInIndiv(unsigned i, uint8_t code) const {
  uint32_t n = 0;
  // Steps across loci with a stride of IndivCount bytes, one cell per locus.
  for (unsigned l = 1; l <= LocusCount; ++l) n += CellAt(i, l) == code;
  return n;
}

uint32_t DataSet::CountInLocus(unsigned l, uint8_t code) const {
  // With no individuals the result is 0 without touching the matrix.
  if (IndivCount == 0) return 0;
  const uint8_t* p = DataMatrix.data() + Offset(1, l);
  return static_cast<uint32_t>(std::count(p, p + IndivCount, code));
}

void DataSet::MakeDefaultIndivLabels() {
  LabelList labels;
  labels.reserve(IndivCount);
  // Labels read "OTU1", "OTU2" and so on, numbered from 1 to match the individual indexes.
  for (unsigned i = 1; i <= IndivCount; ++i) AddLabel(labels, "OTU" + std::to_string(i));
  IndivLabels = std::move(labels);
}

void DataSet::MakeDefaultLocusLabels() {
  LabelList labels;
  labels.reserve(LocusCount);
  for (unsigned l = 1; l <= LocusCount; ++l) AddLabel(labels, "Locus" + std::to_string(l));
  LocusLabels = std::move(labels);
}

unsigned DataSet::FindIndiv(const std::string& name) const {
  for (size_t k = 0; k < IndivLabels.size(); ++k)
    if (IndivLabels[k] == name) return static_cast<unsigned>(k + 1);
  return 0;
}

void DataSet::TakeOriginalCopy() {
  OrigIndivCount = IndivCount;
  OrigLocusCount = LocusCount;
  // MatrixSize is the size of the matrix as loaded; never copy past the matrix itself.
  const size_t size =
      std::min(static_cast<size_t>(std::max<int64_t>(MatrixSize, 0)), DataMatrix.size());
  OrigMatrix.assign(DataMatrix.begin(), DataMatrix.begin() + static_cast<std::ptrdiff_t>(size));
  OrigIndivLabels = IndivLabels;
  OrigLocusLabels = LocusLabels;
}

void DataSet::ReleaseDataSet() {
  // Swapping with an empty vector frees the memory, which clear() would keep reserved.
  std::vector<uint8_t>().swap(DataMatrix);
  ClearLabels(IndivLabels);
  ClearLabels(LocusLabels);
  IndivCount = 0;
  LocusCount = 0;
  DataLoaded = false;
}

void DataSet::ReleaseOriginalCopy() {
  std::vector<uint8_t>().swap(OrigMatrix);
  ClearLabels(OrigIndivLabels);
  ClearLabels(OrigLocusLabels);
  OrigIndivCount = 0;
  OrigLocusCount = 0;
  MatrixSize = 0;
}

void DataSet::DiscardReserves() {
  std::vector<uint8_t>().swap(FullMatrix);
  FullIndivCount = 0;
  ClearLabels(FullIndivLabels);
  CurrentGroup = 0;
  std::vector<uint8_t>().swap(LociFullMatrix);
  LociFullLocusCount = 0;
  ClearLabels(LociFullLocusLabels);
}

bool DataSet::Consistent() const {
  if (IndivLabelCount() != IndivCount || LocusLabelCount() != LocusCount) return false;
  // The product is taken in size_t, so 65535 individuals times many loci does not wrap at 32 bits.
  if (DataMatrix.size() != static_cast<size_t>(IndivCount) * LocusCount) return false;
  return std::all_of(DataMatrix.begin(), DataMatrix.end(),
                     [](uint8_t c) { return c == kAbsent || c == kPresent || c == kMissing; });
}

// With r = 2 and c = 3, source rows [a b c] and [d e f] become [a d b e c f].
std::vector<uint8_t> TransposeBlock(const std::vector<uint8_t>& source, size_t r, size_t c) {
  std::vector<uint8_t> out(r * c);
  // Tiles keep both the rows read and the columns written in cache; a plain double loop over
  // 5000 x 5000 cells misses the cache on every write.
  constexpr size_t kTile = 64;
  const uint8_t* src = source.data();
  uint8_t* dst = out.data();
  for (size_t k0 = 0; k0 < r; k0 += kTile) {
    // Tiles at the right and bottom edges are clipped to the block's size. Full tiles are 64 x 64
    // cells.
    const size_t k1 = std::min(r, k0 + kTile);
    for (size_t m0 = 0; m0 < c; m0 += kTile) {
      const size_t m1 = std::min(c, m0 + kTile);
      for (size_t k = k0; k < k1; ++k) {
        const uint8_t* row = src + k * c;
        for (size_t m = m0; m < m1; ++m) dst[m * r + k] = row[m];
      }
    }
  }
  return out;
}

}  // namespace velk
