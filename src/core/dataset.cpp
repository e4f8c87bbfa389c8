#include "core/dataset.h"

namespace velk {

uint32_t DataSet::CountInIndiv(unsigned i, uint8_t code) const {
  uint32_t n = 0;
  for (unsigned l = 1; l <= LocusCount; ++l) n += CellAt(i, l) == code;
  return n;
}

uint32_t DataSet::CountInLocus(unsigned l, uint8_t code) const {
  uint32_t n = 0;
  const uint8_t* p = DataMatrix.data() + Offset(1, l);
  for (unsigned i = 0; i < IndivCount; ++i) n += p[i] == code;
  return n;
}

void DataSet::MakeDefaultIndivLabels() {
  LabelList labels;
  labels.reserve(IndivCount);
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
  OrigMatrix.assign(DataMatrix.begin(), DataMatrix.begin() + MatrixSize);
  OrigIndivLabels = IndivLabels;
  OrigLocusLabels = LocusLabels;
}

void DataSet::ReleaseDataSet() {
  DataMatrix = {};
  IndivLabels = {};
  LocusLabels = {};
  DataLoaded = false;
}

std::vector<uint8_t> TransposeBlock(const std::vector<uint8_t>& source, size_t r, size_t c) {
  std::vector<uint8_t> out(r * c);
  for (size_t k = 0; k < r; ++k) {
    const uint8_t* row = source.data() + k * c;
    for (size_t m = 0; m < c; ++m) out[m * r + k] = row[m];
  }
  return out;
}

}  // namespace velk
