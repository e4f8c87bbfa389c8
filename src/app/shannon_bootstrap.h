// The bootstrap of Shannon's index as the settings ask for it: SH replicates, RMD, the
// replacement fraction, the frequency mode and the logarithm base.
#pragma once

#include "app/program.h"
#include "stats/resample.h"
#include "stats/shannon.h"

namespace velk {

inline BootstrapSettings ShannonBootstrapSettings(const Settings& s) {
  BootstrapSettings bs;
  bs.replicates = s.SH;
  bs.replace_missing = s.RMD;
  bs.presence_fraction = s.MDRPresenceFraction;
  bs.frequency_mode = s.FrequenciesPerLocus;
  bs.factor = LogBaseFactor(s.LogBase, s.LogBaseA);
  return bs;
}

}  // namespace velk
