// The data set: one matrix of band scores (1 presence, 0 absence, 9 missing), stored locus by
// locus, with its labels, the original copy taken at load, and the reserves kept while a group
// or a locus set is selected. Indexes of individuals and loci count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/labels.h"

namespace velk {

inline constexpr uint8_t kAbsent = 0;
inline constexpr uint8_t kPresent = 1;
inline constexpr uint8_t kMissing = 9;
// Individuals stay within 16 bits: tree nodes are numbered with them.
inline constexpr uint32_t kMaxCount = 65535;
// Loci are counted in 32 bits; a locus label list may hold as many labels.
inline constexpr uint32_t kMaxLoci = 16777216;
static_assert(kMaxLoci == kMaxLabels);

struct DataSet {
  bool DataLoaded = false;
  uint16_t IndivCount = 0;
  uint32_t LocusCount = 0;
  // Cell (i, l) at (l - 1) * IndivCount + (i - 1).
  std::vector<uint8_t> DataMatrix;
  int64_t MatrixSize = 0;
  LabelList IndivLabels;
  LabelList LocusLabels;

  std::vector<uint8_t> OrigMatrix;
  uint16_t OrigIndivCount = 0;
  uint32_t OrigLocusCount = 0;
  LabelList OrigIndivLabels;
  LabelList OrigLocusLabels;

  // Whole data set kept aside while a group is selected.
  std::vector<uint8_t> FullMatrix;
  uint16_t FullIndivCount = 0;
  LabelList FullIndivLabels;
  int32_t CurrentGroup = 0;  // an index into GroupList, which may hold more than 65535 groups

  // Whole data set kept aside while a locus set is selected.
  std::vector<uint8_t> LociFullMatrix;
  uint32_t LociFullLocusCount = 0;
  LabelList LociFullLocusLabels;

  uint32_t IndivLabelCount() const { return static_cast<uint32_t>(IndivLabels.size()); }
  uint32_t LocusLabelCount() const { return static_cast<uint32_t>(LocusLabels.size()); }

  size_t Offset(unsigned i, unsigned l) const {
    return static_cast<size_t>(l - 1) * IndivCount + (i - 1);
  }
  uint8_t CellAt(unsigned i, unsigned l) const { return DataMatrix[Offset(i, l)]; }
  void SetCell(unsigned i, unsigned l, uint8_t code) { DataMatrix[Offset(i, l)] = code; }

  // Number of loci at which individual i has the code.
  uint32_t CountInIndiv(unsigned i, uint8_t code) const;
  // Number of individuals that have the code at locus l.
  uint32_t CountInLocus(unsigned l, uint8_t code) const;

  void MakeDefaultIndivLabels();
  void MakeDefaultLocusLabels();
  // Position of the first individual whose label equals name exactly; 0 when none.
  unsigned FindIndiv(const std::string& name) const;
  // Copies the matrix (MatrixSize bytes), both counts and both label lists into the original copy.
  void TakeOriginalCopy();
  // Releases the matrix and both label lists; DataLoaded false. The counts become 0 so that they
  // never describe a matrix that is gone.
  void ReleaseDataSet();
  // Releases the original copy; MatrixSize 0.
  void ReleaseOriginalCopy();
  // Drops the reserves kept for a selected group or locus set and sets CurrentGroup to 0: used
  // when a new data set replaces the one they were taken from.
  void DiscardReserves();
  // Labels and matrix agree with the counts and every cell is 0, 1 or 9.
  bool Consistent() const;
};

// Rows and columns exchanged: source byte at row k, column m (row by row, c bytes a row) goes to
// offset m * r + k of the result. The source must hold at least r * c bytes.
std::vector<uint8_t> TransposeBlock(const std::vector<uint8_t>& source, size_t r, size_t c);

// Appends text cut to 20 bytes. A list holds at most kMaxLabels (16777216) labels, as many as a
// data set has loci: a label beyond that is not stored and the result is false.
inline bool AddLabel(LabelList& list, const std::string& text) {
  if (list.size() >= kMaxLabels) return false;
  list.push_back(Str20(text));
  return true;
}
// Releases every label; the count becomes 0.
inline void ClearLabels(LabelList& list) { LabelList().swap(list); }

}  // namespace velk
