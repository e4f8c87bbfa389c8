// The "[Groups]" and "[LocusSets]" block readers over a small data set, then the block writers
// over what they read.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/groups.h"
#include "fuzz_input.h"
#include "util/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velk;
  using namespace velk::fuzz;
  static const DataSet d = [] {
    DataSet s;
    s.IndivCount = 5;
    s.LocusCount = 4;
    s.DataMatrix.assign(20, kPresent);
    s.MatrixSize = 20;
    s.IndivLabels = {"A", "B", "C", "Ind4", "Ind5"};
    s.LocusLabels = {"L1", "L2", "L3", "L4"};
    s.DataLoaded = true;
    s.TakeOriginalCopy();
    return s;
  }();
  WriteInput(std::string(reinterpret_cast<const char*>(data), size));
  TDynFilterArray groups, sets;
  uint32_t manager = 0, current = 0;
  QuietReporter r;
  try {
    ReadGroupsBlock(InputPath(), groups, d, manager, r);
    ReadLocusSetsBlock(InputPath(), sets, d, current, r);
  } catch (const IoError&) {
    std::abort();  // the file was just written: it can be read
  }
  std::ostringstream out;
  WriteGroupsBlock(out, groups, r);
  WriteLocusSetsBlock(out, sets, r);
  return 0;
}
